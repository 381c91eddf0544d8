#include "tests/mail/mailfixture.h"
#include "mail/form16folder.h"
#include "foundation/context/settingnumbers.h"

#include <algorithm>

#include <QDir>
#include <QJsonArray>
#include <QPainter>
#include <QPdfWriter>

using namespace zorv;
using namespace zorv::mailing;
using namespace zorv::test;

namespace {

void writePdf(const QString& path, const QString& text)
{
    QPdfWriter w(path);
    QPainter p(&w);
    p.drawText(QPointF(200, 400), text);
}

} // namespace

TEST(Form16Files, MatchedByTheWholePanAndRefusedForAnotherYear)
{
    struct Case {
        const char* file;
        const char* pan;
        bool matches;        // form16FileMatches: PDFs, any letter case
        bool mailed;         // mailedForm16FileMatches: any file, letter case counted
    } const cases[] = {
        {"ABCPR1234K_2024-25.pdf", "ABCPR1234K", true, true},
        {"abcpr1234k_2024-25.PDF", "ABCPR1234K", true, false},
        {"ABCPR1234K_FY2024-2025.pdf", "abcpr1234k", true, false},
        {"ABCPR1234K_FY2024-2025.PDF", "ABCPR1234K", true, true},
        {"ABCPR1234K 2024_25 Part B.pdf", "ABCPR1234K", true, true},
        {"ABCPR1234K_202425.pdf", "ABCPR1234K", true, true},
        {"ABCPR1234K_2023-24.pdf", "ABCPR1234K", false, false},   // another year
        {"ABCPR1234K_2024-26.pdf", "ABCPR1234K", false, false},
        {"ABCPR1234K.pdf", "ABCPR1234K", true, true},            // the PAN alone: the rest of the name is free
        {"ABCPR1234K Form16.pdf", "ABCPR1234K", true, true},
        {"ABCPR1234KX.pdf", "ABCPR1234K", true, true},
        {"ABCPR1234K_2023-24_2024-25.pdf", "ABCPR1234K", false, false}, // another year among them
        {"XABCPR1234K_2024-25.pdf", "ABCPR1234K", false, false},
        {"ABCPR1234_2024-25.pdf", "ABCPR1234", false, false},     // not a whole PAN
        {"ABCPR1234K_2024-25.txt", "ABCPR1234K", false, true},    // the folder run mails any file
        {"ABCPR1234K", "ABCPR1234K", false, true},
        {"ABCPR1234K_2024-25.pdf", "", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(form16FileMatches(QString::fromUtf8(c.file), QString::fromUtf8(c.pan), 2024), c.matches) << c.file;
        EXPECT_EQ(mailedForm16FileMatches(QString::fromUtf8(c.file), QString::fromUtf8(c.pan), 2024), c.mailed) << c.file;
    }
}

// The mail names the certificate and the year: Form 16 of a financial year up to 2025-26, as the
// mails always have; Form No. 130 of a tax year from 2026-27, as the law names them (the tax year
// is the year itself, not the assessment year after it).
TEST(Form16FolderNames, SubjectAndBodyFollowTheFormAndYearOfTheLaw)
{
    struct Case {
        int fy;
        const char *subject, *body;
    } const cases[] = {
        {2019, "Form 16 for Financial Year 2019-20", "Please find enclosed your Form 16 for the financial year 2019-20"},
        {2025, "Form 16 for Financial Year 2025-26", "Please find enclosed your Form 16 for the financial year 2025-26"},
        {2026, "Form No. 130 for Tax Year 2026-27", "Please find enclosed your Form No. 130 for the tax year 2026-27"},
        {2030, "Form No. 130 for Tax Year 2030-31", "Please find enclosed your Form No. 130 for the tax year 2030-31"},
    };
    for (const Case& c : cases) {
        const QDate start(c.fy, 4, 1), end(c.fy + 1, 3, 31);
        const std::optional<tax::TaxFormNames> names = tax::taxFormNames(start);
        ASSERT_TRUE(names.has_value()) << c.fy;
        EXPECT_EQ(form16Subject(*names, start, end), QString::fromUtf8(c.subject));
        EXPECT_EQ(form16Body(*names, start, end), QString::fromUtf8(c.body));
    }
}

class Form16FolderTest : public MailTest {
protected:
    void SetUp() override
    {
        MailTest::SetUp();
        if (IsSkipped())
            return;
        const QStringList names{QStringLiteral("ABCPR1234K_2024-25.pdf"), QStringLiteral("abcpr1234k_2023-24.pdf"),
                                QStringLiteral("ABCPS9012M_FY2024-2025.PDF"), QStringLiteral("ABCPK5678L_2023-24.pdf"),
                                QStringLiteral("XABCPR1234K_2024-25.pdf"), QStringLiteral("ABCPD3456N_2024-25.pdf")};
        for (const QString& n : names)
            writePdf(folder.filePath(n), QStringLiteral("Form 16 ") + n.left(10));
    }
    QTemporaryDir folder;
};

TEST_P(Form16FolderTest, EachEmployeeGetsTheFileOfHisPanAndYearWithinTheUsersLocations)
{
    // Every employee of the master with a PAN and an address is matched, also one who left before
    // the year; a file that is no PDF is mailed as it lies.
    const int gone = employee({QStringLiteral("E008"), QStringLiteral("Gone Before"), pune, gradeA, QStringLiteral("NEFT"), 0, QDate(),
                               QDate(2022, 6, 30)});
    db().execute(QStringLiteral("UPDATE EMP SET EMAIL = 'gone@example.in', PAN_NO = 'ABCPG1111G' WHERE EMP_ID = ?"), {gone});
    QFile notes(folder.filePath(QStringLiteral("ABCPG1111G notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    const Form16Scan all = scanForm16Folder(mailContext(), folder.path());
    QStringList matched;
    for (const Form16Match& m : all.matches)
        matched << m.employee.code + QLatin1Char('=') + QFileInfo(m.file).fileName();
    // Ravi's file is of the year before and Asha's second one is in small letters: neither matches.
    EXPECT_EQ(matched, (QStringList{QStringLiteral("E001=ABCPR1234K_2024-25.pdf"), QStringLiteral("E003=ABCPS9012M_FY2024-2025.PDF"),
                                    QStringLiteral("E008=ABCPG1111G notes.txt")}));

    payroll::PayrollContext pune = mailContext();
    pune.userLocations = {this->pune};
    QStringList punes;
    for (const Form16Match& m : scanForm16Folder(pune, folder.path()).matches)
        punes << m.employee.code;
    EXPECT_EQ(punes, (QStringList{QStringLiteral("E001"), QStringLiteral("E008")}));
}

TEST_P(Form16FolderTest, MatchedFilesAreMailedAsTheyLieAndFailuresListed)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword, QStringLiteral("--reject"),
                   QStringLiteral("meena@example.in")});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    const RunResult r = mailForm16Folder(mailContext(), folder.path());
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(r.failed, 1);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].code, QStringLiteral("E003"));
    EXPECT_TRUE(r.failures[0].reason.contains(QStringLiteral("550")));
    ASSERT_EQ(sink.count(), 1);
    const QJsonObject msg = sink.message(1);
    EXPECT_EQ(msg.value(QStringLiteral("subject")).toString(), QStringLiteral("Form 16 for Financial Year 2024-25"));
    EXPECT_EQ(msg.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("asha@example.in")});
    QByteArray pdf;
    for (const QJsonValue& p : msg.value(QStringLiteral("parts")).toArray())
        if (p.toObject().value(QStringLiteral("is_attachment")).toBool()) {
            EXPECT_EQ(p.toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("ABCPR1234K_2024-25.pdf"));
            pdf = QByteArray::fromBase64(p.toObject().value(QStringLiteral("data")).toString().toLatin1());
        }
    QTemporaryDir out;
    QFile f(out.filePath(QStringLiteral("f16.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    // The file goes as it lies in the folder, without a password.
    EXPECT_TRUE(pdfTextWith(f.fileName(), {}).contains(QStringLiteral("Form 16 ABCPR1234K")));
    QFile original(folder.filePath(QStringLiteral("ABCPR1234K_2024-25.pdf")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf, original.readAll());
    // The folder's own files are left as they were: neither protected nor removed.
    EXPECT_TRUE(pdfTextWith(folder.filePath(QStringLiteral("ABCPR1234K_2024-25.pdf")), {}).contains(QStringLiteral("ABCPR1234K")));
    // Nothing is recorded.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MAILYN_FORM16 <> 0")).toInt(), 0);
}

TEST_P(Form16FolderTest, AStopRequestEndsTheRunAfterTheMessageUnderWayAndTheBodyIsTheAnnouncementAlone)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    int sends = 0;
    const RunResult r = mailForm16Folder(
        mailContext(), folder.path(), {}, [&] { return sends >= 1; },
        [&](const mail::SmtpAccount& a, const mail::MailMessage& m) {
            ++sends;
            return mail::sendMail(a, m);
        });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(sink.count(), 1);
    QString body;
    for (const QJsonValue& p : sink.message(1).value(QStringLiteral("parts")).toArray())
        if (!p.toObject().value(QStringLiteral("is_attachment")).toBool())
            body = QString::fromUtf8(QByteArray::fromBase64(p.toObject().value(QStringLiteral("data")).toString().toLatin1()));
    // An empty line before it and two after it, as every body of the sender.
    EXPECT_EQ(body, QStringLiteral("\r\nPlease find enclosed your Form 16 for the financial year 2024-25\r\n\r\n"));
}

TEST_P(Form16FolderTest, WithoutTheSmtpOptionEachFileOpensInTheDesktopMailProgram)
{
    XdgEmailStandIn xdg;
    payroll::PayrollContext desktop = mailContext();   // no mail account stored: none is needed
    desktop.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral("NO"));
    const RunResult r = mailForm16Folder(desktop, folder.path(), {}, {}, [](const mail::SmtpAccount&, const mail::MailMessage&) {
        ADD_FAILURE() << "nothing goes by SMTP";
        return mail::SendResult{};
    });
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(r.sent, 2);
    EXPECT_EQ(r.failed, 0);
    QList<QStringList> calls = xdg.calls(2);
    ASSERT_EQ(calls.size(), 2);
    std::sort(calls.begin(), calls.end(), [](const QStringList& a, const QStringList& b) { return a.last() < b.last(); });
    const std::pair<const char*, const char*> expected[] = {{"asha@example.in", "ABCPR1234K_2024-25.pdf"},
                                                            {"meena@example.in", "ABCPS9012M_FY2024-2025.PDF"}};
    for (int i = 0; i < 2; ++i) {
        const QStringList& args = calls[i];
        ASSERT_EQ(args.size(), 8) << args.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(args.last(), QString::fromLatin1(expected[i].first));
        EXPECT_EQ(args[2], QStringLiteral("Form 16 for Financial Year 2024-25"));
        EXPECT_EQ(args[4], QStringLiteral("Please find enclosed your Form 16 for the financial year 2024-25"));
        EXPECT_EQ(args[5], QStringLiteral("--attach"));
        // The folder's own file, as it lies.
        EXPECT_EQ(QFileInfo(args[6]).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        EXPECT_EQ(QFileInfo(args[6]).fileName(), QString::fromLatin1(expected[i].second));
    }
}

// The failures of the SMTP way are told as they happen through the sender's box; nothing is
// listed after the run.
TEST_P(Form16FolderTest, ARefusedMailIsToldAsItHappensAndTheRunGoesOn)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword, QStringLiteral("--reject"),
                   QStringLiteral("asha@example.in")});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    QStringList told;
    int sinkAtTelling = -1;
    const RunResult r = mailForm16Folder(mailContext(), folder.path(), {}, {}, {}, [&](const QString& text) {
        told << text;
        sinkAtTelling = sink.count();
    });
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.sent, 1);
    EXPECT_TRUE(r.failures.empty());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("550"))) << told.first().toStdString();
    EXPECT_EQ(sinkAtTelling, 0) << "told before the next employee's mail went";
    EXPECT_EQ(sink.count(), 1);
}

// The desktop's mail program failing ends the run: the employees after it are not tried.
TEST_P(Form16FolderTest, ADesktopMailProgramThatFailsEndsTheRun)
{
    XdgEmailStandIn xdg(3);
    payroll::PayrollContext desktop = mailContext();
    desktop.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral("NO"));
    const Form16FolderResult r = mailForm16Folder(desktop, folder.path());
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(xdg.calls(1).size(), 1);
    EXPECT_FALSE(r.endedBy.isEmpty());
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.failed, 1);
}

TEST_P(Form16FolderTest, RefusedWithoutAccountOrFolder)
{
    EXPECT_EQ(mailForm16Folder(mailContext(), folder.path()).refusal, QStringLiteral("First Enter Account Setting"));
    // The account is looked at only when a file is to go: with no file matched, no refusal.
    QTemporaryDir empty;
    const RunResult none = mailForm16Folder(mailContext(), empty.path());
    EXPECT_TRUE(none.refusal.isEmpty()) << none.refusal.toStdString();
    EXPECT_EQ(none.total, 0);
    storeAccount(25);
    // A missing folder ends the run, naming the folder, before anything is mailed.
    const Form16FolderResult missing = mailForm16Folder(mailContext(), folder.filePath(QStringLiteral("missing")));
    EXPECT_TRUE(missing.refusal.isEmpty()) << missing.refusal.toStdString();
    EXPECT_EQ(missing.endedBy, QStringLiteral("The folder \"%1\" does not exist.").arg(folder.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(missing.sent, 0);
    payroll::PayrollContext clerk = mailContext();
    clerk.userId = 77;
    clerk.userName = QStringLiteral("CLERK");
    EXPECT_EQ(mailForm16Folder(clerk, folder.path()).refusal, noRightText());
}

ZORV_INSTANTIATE_BACKENDS(Form16FolderTest);
