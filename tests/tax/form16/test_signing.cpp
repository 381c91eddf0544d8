#include "platform/paths/paths.h"
#include "tax/form16/signing.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::tax::form16;

namespace {

class SigningTest : public ::testing::Test {
protected:
    test::TempHome home;

    QString pdf(const char* name, const QByteArray& content = "%PDF-1.4 test")
    {
        const QString file = home.path() + QString::fromLatin1(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return file;
    }
    void installProgram()
    {
        QDir().mkpath(home.path() + QStringLiteral("DigitalSign"));
        QFile f(home.path() + QStringLiteral("DigitalSign/DigitalSign.exe"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList inFolder() const { return QDir(unsignedFolder()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(SigningTest, EachCertificateIsCopiedUnderItsOwnNameAndTheProgramGetsThemAsAList)
{
    installProgram();
    const QString a = pdf("a.pdf", "first");
    const QString b = pdf("b.pdf", "second");
    QString startedProgram;
    QStringList startedWith;
    int starts = 0;
    SigningRequest req;
    req.pdfs = {{a, QStringLiteral("D'Souza; rm -rf x")}, {b, QStringLiteral("Asha Rao")}};
    req.start = [&](const QString& program, const QStringList& args) {
        ++starts;
        startedProgram = program;
        startedWith = args;
        // Every copy is in place before the program starts.
        EXPECT_EQ(QDir(unsignedFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 2);
        process::RunResult ok;
        ok.ok = true;
        return ok;
    };
    const SigningResult r = handOffForSigning(req);
    ASSERT_EQ(r.status, SigningStatus::Started) << r.message.toStdString();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(startedProgram, QStringLiteral("DigitalSign/DigitalSign.exe"));
    const QString folder = unsignedFolder();
    const QStringList expected{folder, folder + QStringLiteral("DSouza; rm -rf x.pdf"), folder + QStringLiteral("Asha Rao.pdf")};
    EXPECT_EQ(startedWith, expected);
    EXPECT_EQ(r.files, expected.mid(1));
    QFile copy(folder + QStringLiteral("Asha Rao.pdf"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("second"));
    QFile list(folder + QStringLiteral("FORM16.TXT"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), QByteArray("DSouza; rm -rf x.pdf\r\nAsha Rao.pdf\r\n"));
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

// A copy that replaces an earlier file of its name does so; one that does not, and a second copy
// of one name in the same hand-off, take a name of their own.
TEST_F(SigningTest, AnEarlierFileOfTheNameIsReplacedOrKeptAsTheCopySays)
{
    const struct {
        bool replaceEarlier;
        QStringList folder;          // after the hand-off
        const char* underTheName;    // what the file of the name holds
    } cases[] = {
        {true, {QStringLiteral("ABCPA1234K_Asha Rao-2.pdf"), QStringLiteral("ABCPA1234K_Asha Rao.pdf"), QStringLiteral("FORM16.TXT")},
         "new"},
        {false,
         {QStringLiteral("ABCPA1234K_Asha Rao-2.pdf"), QStringLiteral("ABCPA1234K_Asha Rao-3.pdf"), QStringLiteral("ABCPA1234K_Asha Rao.pdf"),
          QStringLiteral("FORM16.TXT")},
         "earlier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replaceEarlier);
        clearUnsignedFolder();
        QDir().mkpath(unsignedFolder());
        QFile earlier(unsignedFolder() + QStringLiteral("ABCPA1234K_Asha Rao.pdf"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        SigningRequest req;
        req.startProgram = false;
        req.pdfs = {{pdf("a.pdf", "new"), QStringLiteral("ABCPA1234K_Asha Rao"), c.replaceEarlier},
                    {pdf("b.pdf", "second"), QStringLiteral("ABCPA1234K_Asha Rao"), c.replaceEarlier}};
        const SigningResult r = handOffForSigning(req);
        ASSERT_EQ(r.status, SigningStatus::Handed) << r.message.toStdString();
        EXPECT_EQ(inFolder(), c.folder);
        QFile named(unsignedFolder() + QStringLiteral("ABCPA1234K_Asha Rao.pdf"));
        ASSERT_TRUE(named.open(QIODevice::ReadOnly));
        EXPECT_EQ(named.readAll(), QByteArray(c.underTheName));
        EXPECT_EQ(r.files.size(), 2);
    }
}

TEST_F(SigningTest, TwoEmployeesOfOneNameKeepTheirOwnFiles)
{
    installProgram();
    SigningRequest req;
    req.pdfs = {{pdf("a.pdf", "one"), QStringLiteral("Asha Rao")}, {pdf("b.pdf", "two"), QStringLiteral("Asha Rao")}};
    req.start = [](const QString&, const QStringList&) {
        process::RunResult ok;
        ok.ok = true;
        return ok;
    };
    const SigningResult r = handOffForSigning(req);
    ASSERT_EQ(r.status, SigningStatus::Started);
    EXPECT_EQ(inFolder(), (QStringList{QStringLiteral("Asha Rao-2.pdf"), QStringLiteral("Asha Rao.pdf"), QStringLiteral("FORM16.TXT")}));
}

TEST_F(SigningTest, AMissingProgramIsAClearMessageAndTheCertificatesStay)
{
    bool started = false;
    SigningRequest req;
    req.pdfs = {{pdf("a.pdf"), QStringLiteral("Asha Rao")}};
    req.start = [&](const QString&, const QStringList&) {
        started = true;
        return process::RunResult{};
    };
    const SigningResult r = handOffForSigning(req);
    EXPECT_EQ(r.status, SigningStatus::ProgramMissing);
    EXPECT_FALSE(started);
    EXPECT_TRUE(r.message.endsWith(QLatin1String("DigitalSign/DigitalSign.exe Not Found..."))) << r.message.toStdString();
    EXPECT_TRUE(inFolder().contains(QStringLiteral("Asha Rao.pdf")));
}

TEST_F(SigningTest, AFailedCopyStartsNothingAndLeavesNoCopies)
{
    installProgram();
    bool started = false;
    SigningRequest req;
    req.clearFirst = true;
    req.pdfs = {{pdf("a.pdf"), QStringLiteral("Asha Rao")}, {home.path() + QStringLiteral("missing.pdf"), QStringLiteral("Bala Iyer")}};
    req.start = [&](const QString&, const QStringList&) {
        started = true;
        return process::RunResult{};
    };
    QFile stale(unsignedFolder() + QStringLiteral("Old One.pdf"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    const SigningResult r = handOffForSigning(req);
    EXPECT_EQ(r.status, SigningStatus::CopyFailed);
    EXPECT_TRUE(r.message.contains(QLatin1String("Bala Iyer")));
    EXPECT_FALSE(started);
    EXPECT_TRUE(inFolder().isEmpty()) << inFolder().join(QLatin1Char(',')).toStdString();
}

TEST_F(SigningTest, NothingToSignStartsNothing)
{
    installProgram();
    bool started = false;
    SigningRequest req;
    req.start = [&](const QString&, const QStringList&) {
        started = true;
        return process::RunResult{};
    };
    EXPECT_EQ(handOffForSigning(req).status, SigningStatus::NothingToSign);
    EXPECT_FALSE(started);
}

// Inside a batch each run only leaves its PDFs in the unsigned folder; the batch starts the
// program once at its end, on everything the folder holds.
TEST_F(SigningTest, ABatchStartsTheProgramOnceOnWhatItsRunsLeft)
{
    int starts = 0;
    QStringList startedWith;
    const ProgramStarter start = [&](const QString&, const QStringList& args) {
        ++starts;
        startedWith = args;
        process::RunResult ok;
        ok.ok = true;
        return ok;
    };
    // No program yet: the runs of the batch say nothing of it.
    for (const auto& [file, name] : {std::pair{"a.pdf", "Asha Rao"}, std::pair{"b.pdf", "Ravi Kumar"}}) {
        SigningRequest req;
        req.pdfs = {{pdf(file), QString::fromLatin1(name)}};
        req.startProgram = false;
        req.start = start;
        const SigningResult r = handOffForSigning(req);
        EXPECT_EQ(r.status, SigningStatus::Handed) << r.message.toStdString();
        EXPECT_TRUE(r.message.isEmpty());
    }
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(inFolder(), (QStringList{QStringLiteral("Asha Rao.pdf"), QStringLiteral("FORM16.TXT"), QStringLiteral("Ravi Kumar.pdf")}));
    const SigningResult missing = startSigningProgram({}, start);
    EXPECT_EQ(missing.status, SigningStatus::ProgramMissing);
    EXPECT_EQ(missing.message, programMissingMessage(missing.program));
    EXPECT_EQ(starts, 0);
    installProgram();
    const SigningResult started = startSigningProgram({}, start);
    ASSERT_EQ(started.status, SigningStatus::Started) << started.message.toStdString();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(startedWith, (QStringList{unsignedFolder(), unsignedFolder() + QStringLiteral("Asha Rao.pdf"),
                                        unsignedFolder() + QStringLiteral("Ravi Kumar.pdf")}));
}

} // namespace
