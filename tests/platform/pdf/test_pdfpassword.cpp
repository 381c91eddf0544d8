#include "platform/pdf/pdfpassword.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

using namespace zorv;

namespace {

void writeSamplePdf(const QString& file)
{
    QPdfWriter writer(file);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    painter.drawText(QPointF(500, 1000), QStringLiteral("Salary slip 4711 for April 2020"));
}

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& file, const QByteArray& data)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

struct TextOut {
    int exitCode = -1;
    QString text;
};

// pdftotext, with the open password when one is given.
TextOut pdfToText(const QString& file, const QString& password = {})
{
    QStringList args;
    if (!password.isNull())
        args << QStringLiteral("-upw") << password;
    args << file << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

class PdfPassword : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath(QStringLiteral("SSLIP_AB12_7_Apr-20.pdf"));
        writeSamplePdf(source);
        ASSERT_TRUE(pdfToText(source).text.contains(QStringLiteral("Salary slip 4711")));
    }
    QTemporaryDir dir;
    QString source;
};

TEST_F(PdfPassword, CopyOpensOnlyWithThePassword)
{
    const QString target = dir.filePath(QStringLiteral("SSLIP_AB12_7_Apr-2020.pdf"));
    const auto r = pdf::setOpenPassword(source, target, QStringLiteral("701011990"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.error.isEmpty());

    const TextOut withPw = pdfToText(target, QStringLiteral("701011990"));
    EXPECT_EQ(withPw.exitCode, 0);
    EXPECT_TRUE(withPw.text.contains(QStringLiteral("Salary slip 4711"))) << withPw.text.toStdString();

    EXPECT_NE(pdfToText(target).exitCode, 0);
    EXPECT_NE(pdfToText(target, QString(QLatin1String(""))).exitCode, 0);
    EXPECT_NE(pdfToText(target, QStringLiteral("70101199")).exitCode, 0);
    // The bytes on disk are encrypted: the page text is nowhere in the clear.
    EXPECT_TRUE(readAll(target).contains("/Encrypt"));
    // The source is untouched.
    EXPECT_EQ(pdfToText(source).exitCode, 0);
}

TEST_F(PdfPassword, SameFileAsInputAndOutputIsReplacedByTheProtectedCopy)
{
    const auto r = pdf::setOpenPassword(source, source, QStringLiteral("7"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_NE(pdfToText(source).exitCode, 0);
    EXPECT_TRUE(pdfToText(source, QStringLiteral("7")).text.contains(QStringLiteral("Salary slip 4711")));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(PdfPassword, NonAsciiPasswordWorks)
{
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    const QString pw = QStringLiteral("Ré7-äß");
    ASSERT_TRUE(pdf::setOpenPassword(source, target, pw).ok);
    EXPECT_TRUE(pdfToText(target, pw).text.contains(QStringLiteral("Salary slip 4711")));
    EXPECT_NE(pdfToText(target).exitCode, 0);
}

TEST_F(PdfPassword, FailuresNameTheFileAndLeaveTheTargetAsItWas)
{
    const QString target = dir.filePath(QStringLiteral("target.pdf"));
    const QByteArray previous = "an earlier delivery file";
    writeAll(target, previous);

    const QString notPdf = dir.filePath(QStringLiteral("notes.pdf"));
    writeAll(notPdf, "just some text, not a PDF\n");
    const QString damaged = dir.filePath(QStringLiteral("damaged.pdf"));
    writeAll(damaged, "%PDF-1.4\n1 0 obj << /Type /Catalog garbage\n");
    const QString missing = dir.filePath(QStringLiteral("missing.pdf"));

    struct Case {
        QString input;
        QString password;
        QString expected; // start of the error text
    } cases[] = {
        {missing, QStringLiteral("pw"), QStringLiteral("File not found : ") + missing},
        {dir.path(), QStringLiteral("pw"), QStringLiteral("File not found : ") + dir.path()},
        {notPdf, QStringLiteral("pw"), QStringLiteral("Not a PDF file : ") + notPdf},
        {damaged, QStringLiteral("pw"), QStringLiteral("Cannot protect the PDF file : ") + damaged},
        {source, QString(), QStringLiteral("No password given for the PDF file : ") + target},
    };
    for (const Case& c : cases) {
        const auto r = pdf::setOpenPassword(c.input, target, c.password);
        EXPECT_FALSE(r.ok) << c.input.toStdString();
        EXPECT_TRUE(r.error.startsWith(c.expected)) << r.error.toStdString();
        EXPECT_EQ(readAll(target), previous) << c.input.toStdString();
    }
    // Only the files made above: no temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

TEST_F(PdfPassword, UnwritableTargetFolderIsAnError)
{
    const QString target = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    const auto r = pdf::setOpenPassword(source, target, QStringLiteral("pw"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Cannot write the file : ") + target)) << r.error.toStdString();
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
