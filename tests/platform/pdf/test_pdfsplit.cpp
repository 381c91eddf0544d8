#include "platform/pdf/pdfpassword.h"
#include "platform/pdf/pdfsplit.h"
#include "tests/platform/paths/filemodes.h"
#include "tests/support/testsupport.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace zorv;

namespace {

// A PDF of `pages` pages, each saying "Sheet <n> of the batch".
void writeSheets(const QString& file, int pages)
{
    QPdfWriter writer(file);
    writer.setTitle(QStringLiteral("Salary slips of June"));
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    for (int i = 1; i <= pages; ++i) {
        if (i > 1)
            writer.newPage();
        painter.drawText(QPointF(500, 1000), QStringLiteral("Sheet %1 of the batch").arg(i));
    }
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString info(const QString& file, const char* field)
{
    const auto m = QRegularExpression(QLatin1String(field) + QStringLiteral(":\\s+([^\\n]*)")).match(run(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString text(const QString& file) { return run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}); }

// The sheet numbers a file shows, in order.
QList<int> sheets(const QString& file)
{
    QList<int> out;
    auto it = QRegularExpression(QStringLiteral("Sheet (\\d+) of the batch")).globalMatch(text(file));
    while (it.hasNext())
        out << it.next().captured(1).toInt();
    return out;
}

class PdfSplit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath(QStringLiteral("batch.pdf"));
        writeSheets(source, 5);
        ASSERT_EQ(sheets(source), (QList<int>{1, 2, 3, 4, 5}));
    }
    QString out(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
    QString source;
};

TEST_F(PdfSplit, EachSliceBecomesACompletePdfOfItsPages)
{
    const std::vector<pdf::PageSlice> slices{
        {0, 2, out("a.pdf")}, {2, 1, out("b.pdf")}, {3, 2, out("c.pdf")}, {2, 1, out("b-again.pdf")}};
    const auto results = pdf::splitPdf(source, slices);
    ASSERT_EQ(results.size(), slices.size());
    for (const auto& r : results)
        EXPECT_TRUE(r.ok) << r.error.toStdString();
    const struct {
        const char* file;
        QList<int> sheets;
    } expected[] = {{"a.pdf", {1, 2}}, {"b.pdf", {3}}, {"c.pdf", {4, 5}}, {"b-again.pdf", {3}}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        EXPECT_EQ(sheets(out(e.file)), e.sheets);
        EXPECT_EQ(info(out(e.file), "Pages").toInt(), e.sheets.size());
        EXPECT_EQ(info(out(e.file), "Title"), QStringLiteral("Salary slips of June"));
    }
    // The text is drawn with an embedded font, which each file carries.
    EXPECT_TRUE(run(QStringLiteral("pdffonts"), {out("c.pdf")}).contains(QStringLiteral("DejaVuSans")));
}

TEST_F(PdfSplit, ABadSliceFailsAloneAndLeavesNoFile)
{
    const std::vector<pdf::PageSlice> slices{{4, 2, out("past-the-end.pdf")},
                                             {-1, 1, out("before-the-start.pdf")},
                                             {1, 0, out("empty.pdf")},
                                             {1, 1, dir.filePath(QStringLiteral("no-such-folder/x.pdf"))},
                                             {4, 1, out("last.pdf")}};
    const auto results = pdf::splitPdf(source, slices);
    ASSERT_EQ(results.size(), slices.size());
    for (size_t i = 0; i + 1 < slices.size(); ++i) {
        SCOPED_TRACE(slices[i].output.toStdString());
        EXPECT_FALSE(results[i].ok);
        EXPECT_FALSE(results[i].error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(slices[i].output));
    }
    ASSERT_TRUE(results.back().ok) << results.back().error.toStdString();
    EXPECT_EQ(sheets(out("last.pdf")), QList<int>{5});
}

TEST_F(PdfSplit, AnUnreadableInputFailsEverySlice)
{
    const QString notPdf = out("notes.pdf");
    QFile f(notPdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("these are notes, not a PDF");
    f.close();
    for (const QString& input : {notPdf, out("missing.pdf")}) {
        const auto results = pdf::splitPdf(input, {{0, 1, out("x.pdf")}, {1, 1, out("y.pdf")}});
        ASSERT_EQ(results.size(), 2u);
        for (const auto& r : results) {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.error.contains(input)) << r.error.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(out("x.pdf")));
    }
}

TEST_F(PdfSplit, ASliceTakesAnOpenPassword)
{
    ASSERT_TRUE(pdf::splitPdf(source, {{1, 1, out("one.pdf")}}).front().ok);
    ASSERT_TRUE(pdf::setOpenPassword(out("one.pdf"), out("one.pdf"), QStringLiteral("701011990")).ok);
    EXPECT_EQ(text(out("one.pdf")), QStringLiteral("<pdftotext failed>"));
    EXPECT_TRUE(run(QStringLiteral("pdftotext"), {QStringLiteral("-upw"), QStringLiteral("701011990"), out("one.pdf"), QStringLiteral("-")})
                    .contains(QStringLiteral("Sheet 2 of the batch")));
}

// A slip or a certificate holds personal data: the files written are their owner's alone from
// their first byte, new or replacing a file that others could read.
TEST_F(PdfSplit, EveryFileWrittenIsItsOwnersAlone)
{
    const QString replaced = out("old.pdf");
    QFile old(replaced);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(QFile::setPermissions(replaced, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_EQ(test::fileMode(replaced), 0644u);
    test::FileModeRecorder seen;
    const auto results = pdf::splitPdf(source, {{0, 1, out("new.pdf")}, {1, 1, replaced}});
    for (const auto& r : results)
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_TRUE(pdf::setOpenPassword(out("new.pdf"), out("locked.pdf"), QStringLiteral("pw")).ok);
    ASSERT_TRUE(QFile::setPermissions(out("new.pdf"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    ASSERT_TRUE(pdf::setOpenPassword(out("new.pdf"), out("new.pdf"), QStringLiteral("pw")).ok);
    for (const char* name : {"new.pdf", "old.pdf", "locked.pdf"})
        EXPECT_EQ(test::fileMode(out(name)), 0600u) << name;
    EXPECT_EQ(sheets(replaced), QList<int>{2});
    EXPECT_GE(seen.created().size(), 4u);
    // The one change that opened a file to others is the test's own.
    EXPECT_EQ(seen.openToOthers(dir.path()), QStringList{out("new.pdf") + QStringLiteral(" 0604")});
}

} // namespace
