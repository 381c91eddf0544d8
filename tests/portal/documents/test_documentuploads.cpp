#include "tests/portal/documents/documentfixture.h"

#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"
#include "portal/documents/writers/documentwriters.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>

namespace zorv::test {
namespace {

using portal::UploadContext;
using portal::UploadOutcome;

TEST_P(DocumentUploadTest, SlipsAreWrittenSentAndRecordedForEveryEmployeeOfTheMonth)
{
    startFtp();
    UploadContext u = upload();
    QList<int> steps;
    u.progress = [&](int done, int total) { steps << done * 100 + total; };
    const UploadOutcome out = portal::uploadSalarySlipPdfs(u, portal::reportDocumentWriters());
    ASSERT_TRUE(out.ok) << said(out);
    EXPECT_EQ(out.written, 4);
    EXPECT_EQ(steps, (QList<int>{104, 204, 304, 404}));

    const QMap<int, QString> rows = paths(QStringLiteral("SSLIP"), june);
    ASSERT_EQ(rows.keys(), (QList<int>{asha, ravi, meena, john}));
    const QStringList sent = ftp->files(QStringLiteral("myzorv/zorv"));
    EXPECT_EQ(sent.size(), 4);
    const std::pair<int, QString> names[] = {{asha, QStringLiteral("Asha Rao")}, {ravi, QStringLiteral("Ravi Kumar")},
                                             {meena, QStringLiteral("Meena Shah")}, {john, QStringLiteral("John D'Souza")}};
    for (const auto& [emp, name] : names) {
        const QString path = rows.value(emp);
        ASSERT_TRUE(path.startsWith(QLatin1String("../zorv/SLP_"))) << path.toStdString();
        const QString file = path.mid(8);
        EXPECT_TRUE(sent.contains(file)) << file.toStdString();
        EXPECT_TRUE(out.files.contains(file));
        const QString text = pdfText(ftp->root() + QStringLiteral("/myzorv/zorv/") + file);
        EXPECT_TRUE(text.contains(name)) << name.toStdString() << " not on " << file.toStdString();
        for (const auto& [other, otherName] : names)
            if (other != emp) {
                EXPECT_FALSE(text.contains(otherName)) << otherName.toStdString() << " on the slip of " << name.toStdString();
            }
    }
    const auto month = portalDb.row(QStringLiteral("SELECT MONTH, COMPANY_CODE FROM SSLIP WHERE EMP_ID = ?"), {asha});
    ASSERT_TRUE(month.has_value());
    EXPECT_EQ(db::toDate(month->value(0)), june);
    EXPECT_EQ(month->value(1).toString(), QStringLiteral("AB"));
    EXPECT_TRUE(workFoldersLeft().isEmpty()) << workFoldersLeft().join(QLatin1Char(' ')).toStdString();
}

TEST_P(DocumentUploadTest, AFailedDocumentIsNeitherSentNorRecorded)
{
    startFtp();
    struct Case {
        bool skipErrors;
        bool ok;
        QList<int> recorded;
    };
    const Case cases[] = {{true, true, {asha, meena, john}}, {false, false, {asha}}};
    for (const Case& c : cases) {
        portalDb.execute(QStringLiteral("DELETE FROM SSLIP"));
        for (const QString& f : ftp->files(QStringLiteral("myzorv/zorv")))
            QFile::remove(ftp->root() + QStringLiteral("/myzorv/zorv/") + f);
        FakeWriter fake;
        fake.failing = {ravi};
        UploadContext u = upload();
        u.choices.skipErrors = c.skipErrors;
        const UploadOutcome out = portal::uploadSalarySlipPdfs(u, {fake.writer(), {}, {}});
        EXPECT_EQ(out.ok, c.ok) << said(out);
        ASSERT_EQ(out.failures.size(), 1) << said(out);
        EXPECT_TRUE(out.failures.first().startsWith(QLatin1String("E002 Ravi Kumar: No slip rows"))) << said(out);
        if (!c.ok) {
            EXPECT_EQ(out.message, out.failures.first());
        }
        EXPECT_EQ(paths(QStringLiteral("SSLIP"), june).keys(), c.recorded) << "skip " << c.skipErrors;
        EXPECT_EQ(out.written, c.recorded.size());
        EXPECT_EQ(ftp->files(QStringLiteral("myzorv/zorv")).size(), c.recorded.size()) << "skip " << c.skipErrors;
        for (const QString& folder : *fake.folders)
            EXPECT_FALSE(QDir(folder).exists()) << folder.toStdString();
    }

    // A document the server does not take leaves no row behind; the run goes on with the next
    // employee even without "Skip Upload Errors", and each one not taken is listed.
    portalDb.execute(QStringLiteral("DELETE FROM SSLIP"));
    FakeWriter fake;
    UploadContext u = upload();
    u.choices.skipErrors = false;
    u.payroll.settings.setText(Setting::FTPPassword, QStringLiteral("wrong"));
    const UploadOutcome refused = portal::uploadSalarySlipPdfs(u, {fake.writer(), {}, {}});
    ASSERT_EQ(refused.failures.size(), 4) << said(refused);
    EXPECT_TRUE(refused.failures.first().startsWith(QStringLiteral("E001 Asha Rao: Internet - Failed!\nLast Server Response : 530")))
        << said(refused);
    for (const QString& f : refused.failures)
        EXPECT_TRUE(f.contains(QLatin1String(": Internet - Failed!"))) << f.toStdString();
    EXPECT_EQ(refused.written, 0);
    EXPECT_EQ(rowCount(QStringLiteral("SSLIP")), 0);

    // Told as it happens, box by box: what failed without an icon, then the server's last reply
    // with the stop icon; nothing is left to list after the run.
    QList<std::pair<QString, bool>> boxes;
    u.tellTransferFailure = [&boxes](const QString& text, bool stopIcon) { boxes.append({text, stopIcon}); };
    const UploadOutcome told = portal::uploadSalarySlipPdfs(u, {fake.writer(), {}, {}});
    EXPECT_TRUE(told.ok) << said(told);
    EXPECT_TRUE(told.failures.isEmpty()) << said(told);
    EXPECT_EQ(told.toldFailures, 4);
    ASSERT_EQ(boxes.size(), 8);
    for (int i = 0; i < boxes.size(); i += 2) {
        EXPECT_EQ(boxes.at(i), (std::pair<QString, bool>{QStringLiteral("Internet - Failed!"), false}));
        EXPECT_TRUE(boxes.at(i + 1).first.startsWith(QLatin1String("Last Server Response : 530"))) << boxes.at(i + 1).first.toStdString();
        EXPECT_TRUE(boxes.at(i + 1).second);
    }
    EXPECT_EQ(rowCount(QStringLiteral("SSLIP")), 0);
}

// A leave statement that cannot be written ends the run as its error, with or without "Skip
// Upload Errors"; the statements recorded before it stay.
TEST_P(DocumentUploadTest, ALeaveStatementThatCannotBeWrittenEndsTheRun)
{
    startFtp();
    for (const bool skip : {true, false}) {
        SCOPED_TRACE(skip ? "skip" : "no skip");
        portalDb.execute(QStringLiteral("DELETE FROM LEAVE_STMT"));
        for (const QString& f : ftp->files(QStringLiteral("myzorv/zorv/leave_stmt")))
            QFile::remove(ftp->root() + QStringLiteral("/myzorv/zorv/leave_stmt/") + f);
        FakeWriter fake;
        fake.failing = {ravi};
        UploadContext u = upload();
        u.choices.skipErrors = skip;
        try {
            portal::uploadLeaveStatements(u, {{}, {}, fake.writer()});
            ADD_FAILURE() << "the run went on past the statement it could not write";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String("No slip rows"))) << e.what();
        }
        EXPECT_EQ(paths(QStringLiteral("LEAVE_STMT"), june).keys(), QList<int>{asha});
        EXPECT_EQ(ftp->files(QStringLiteral("myzorv/zorv/leave_stmt")).size(), 1);
    }
}

// For the client whose documents go into a folder of its own, a leave statement the folder does
// not take gets no row and is not listed; the run goes on with the next employee.
TEST_P(DocumentUploadTest, ALeaveStatementTheClientFolderDoesNotTakePassesUnlisted)
{
    const QString blocker = QDir(paths::userOutputFolder(QStringLiteral("blocker"))).filePath(QStringLiteral("BLOCKED"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).path()));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FakeWriter fake;
    UploadContext u = upload(QStringLiteral("MORVA"));
    u.choices.skipErrors = false;
    u.payroll.settings.setText(Setting::FTPIP, blocker + QStringLiteral("/docs/"));
    const UploadOutcome out = portal::uploadLeaveStatements(u, {{}, {}, fake.writer()});
    QFile::remove(blocker);
    EXPECT_TRUE(out.ok) << said(out);
    EXPECT_TRUE(out.failures.isEmpty()) << said(out);
    EXPECT_EQ(out.written, 0);
    EXPECT_EQ(fake.asked->size(), 4); // every employee's statement was written, none copied
    EXPECT_EQ(rowCount(QStringLiteral("LEAVE_STMT")), 0);
}

TEST_P(DocumentUploadTest, ARerunPassesOverUploadedSlipsUnlessOverwriteIsTicked)
{
    startFtp();
    FakeWriter fake;
    const portal::DocumentWriters writers{fake.writer(), {}, {}};
    UploadContext u = upload();
    ASSERT_TRUE(portal::uploadSalarySlipPdfs(u, writers).ok);
    const QMap<int, QString> first = paths(QStringLiteral("SSLIP"), june);
    ASSERT_EQ(first.size(), 4);
    portalDb.execute(QStringLiteral("UPDATE SSLIP SET REMARK = ? WHERE EMP_ID = ?"), {QStringLiteral("kept"), asha});

    fake.asked->clear();
    const UploadOutcome again = portal::uploadSalarySlipPdfs(u, writers);
    EXPECT_TRUE(again.ok) << said(again);
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(again.skipped, 4);
    EXPECT_TRUE(fake.asked->isEmpty()) << "no document is written for a slip already on the portal";
    EXPECT_EQ(paths(QStringLiteral("SSLIP"), june), first);

    u.choices.overwriteSlips = true;
    const UploadOutcome over = portal::uploadSalarySlipPdfs(u, writers);
    EXPECT_TRUE(over.ok) << said(over);
    EXPECT_EQ(over.written, 4);
    EXPECT_EQ(rowCount(QStringLiteral("SSLIP")), 4) << "one row per employee and month";
    const QMap<int, QString> rewritten = paths(QStringLiteral("SSLIP"), june);
    for (int emp : first.keys())
        EXPECT_NE(rewritten.value(emp), first.value(emp)) << "a new document under a new name";
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT REMARK FROM SSLIP WHERE EMP_ID = ?"), {asha}).toString(), QStringLiteral("kept"));
    EXPECT_EQ(ftp->files(QStringLiteral("myzorv/zorv")).size(), 8);

    // A computation sheet on the portal is never replaced, whatever the slip box says.
    FakeWriter sheets;
    const portal::DocumentWriters sheetWriters{{}, sheets.writer(), {}};
    ASSERT_TRUE(portal::uploadComputationPdfs(u, sheetWriters).ok);
    const QMap<int, QString> sheetRows = paths(QStringLiteral("COMPSHEET"), june);
    ASSERT_EQ(sheetRows.size(), 4);
    for (const QString& path : sheetRows)
        EXPECT_TRUE(path.startsWith(QLatin1String("../zorv/CMP_"))) << path.toStdString();
    sheets.asked->clear();
    const UploadOutcome sheetAgain = portal::uploadComputationPdfs(u, sheetWriters);
    EXPECT_EQ(sheetAgain.skipped, 4);
    EXPECT_TRUE(sheets.asked->isEmpty());
    EXPECT_EQ(paths(QStringLiteral("COMPSHEET"), june), sheetRows);
}

TEST_P(DocumentUploadTest, RowsOfOtherCompaniesMonthsAndYearsAreLeftAlone)
{
    startFtp();
    const auto add = [&](const char* code, const QDate& month, int emp, const char* path) {
        portalDb.execute(QStringLiteral("INSERT INTO SSLIP (COMPANY_CODE, MONTH, EMP_ID, FILE_PATH) VALUES (?, ?, ?, ?)"),
                         {QString::fromLatin1(code), month, emp, QString::fromLatin1(path)});
    };
    add("CD", june, asha, "../zorv/cd.pdf");                // another company on the same portal
    add("AB", QDate(2023, 6, 1), ravi, "../zorv/2023.pdf");  // the same month a year before
    add("AB", QDate(2024, 5, 1), meena, "../zorv/may.pdf");  // the month before
    FakeWriter fake;
    UploadContext u = upload();
    const UploadOutcome out = portal::uploadSalarySlipPdfs(u, {fake.writer(), {}, {}});
    ASSERT_TRUE(out.ok) << said(out);
    EXPECT_EQ(out.written, 4);
    EXPECT_EQ(out.skipped, 0);
    EXPECT_EQ(paths(QStringLiteral("SSLIP"), june, QStringLiteral("CD")), (QMap<int, QString>{{asha, QStringLiteral("../zorv/cd.pdf")}}));
    EXPECT_EQ(paths(QStringLiteral("SSLIP"), QDate(2023, 6, 1)).value(ravi), QStringLiteral("../zorv/2023.pdf"));
    EXPECT_EQ(paths(QStringLiteral("SSLIP"), QDate(2024, 5, 1)).value(meena), QStringLiteral("../zorv/may.pdf"));

    // The other company's own run finds only its own row for the month.
    UploadContext other = upload(QStringLiteral("CD"));
    const UploadOutcome second = portal::uploadSalarySlipPdfs(other, {fake.writer(), {}, {}});
    EXPECT_EQ(second.skipped, 1);
    EXPECT_EQ(second.written, 3);
    EXPECT_EQ(paths(QStringLiteral("SSLIP"), june).size(), 4);
    EXPECT_EQ(rowCount(QStringLiteral("SSLIP")), 3 + 4 + 3);
}

TEST_P(DocumentUploadTest, ARoutineThatCannotStartWritesNothing)
{
    FakeWriter fake;
    const portal::DocumentWriters writers{fake.writer(), fake.writer(), fake.writer()};
    using Routine = std::function<UploadOutcome(UploadContext&)>;
    const std::pair<const char*, Routine> routines[] = {
        {"slip", [&](UploadContext& c) { return portal::uploadSalarySlipPdfs(c, writers); }},
        {"slip page", [](UploadContext& c) { return portal::uploadSalarySlipPages(c); }},
        {"computation", [&](UploadContext& c) { return portal::uploadComputationPdfs(c, writers); }},
        {"leave", [&](UploadContext& c) { return portal::uploadLeaveStatements(c, writers); }},
    };
    // Nobody to upload is told and is no failure: the run still ends as uploaded.
    struct Case {
        const char* what;
        std::function<void(UploadContext&)> change;
        QString message;
        bool ok;
    };
    const Case cases[] = {
        {"no portal code", [](UploadContext& c) { c.portalCode = QStringLiteral(" "); },
         QStringLiteral("The portal company code (setting 12) is blank."), false},
        {"a month without salary", [](UploadContext& c) {
             c.payroll.monthStart = QDate(2024, 7, 1);
             c.payroll.monthEnd = QDate(2024, 7, 31);
         }, QStringLiteral("Record Not Found in Transaction File..."), true},
        {"a filter that selects nobody", [](UploadContext& c) { c.filter.locations = {QStringLiteral("Nowhere")}; },
         QStringLiteral("Record Not Found in Transaction File..."), true},
    };
    for (const auto& [name, routine] : routines) {
        // Without the portal ("Save Local" for a routine that needs it) the run's error box ends it.
        UploadContext closed = upload();
        closed.portal = db::Database();
        EXPECT_THROW(routine(closed), db::DbError) << name;
        for (const Case& c : cases) {
            UploadContext u = upload();
            c.change(u);
            const UploadOutcome out = routine(u);
            EXPECT_EQ(out.ok, c.ok) << name << ": " << c.what;
            EXPECT_TRUE(out.failures.isEmpty()) << name << ": " << c.what;
            EXPECT_EQ(out.message, c.message) << name << ": " << c.what;
            EXPECT_EQ(out.written, 0);
        }
    }
    EXPECT_TRUE(fake.asked->isEmpty());
    for (const char* table : {"SSLIP", "COMPSHEET", "LEAVE_STMT"})
        EXPECT_EQ(rowCount(QString::fromLatin1(table)), 0) << table;
}

ZORV_INSTANTIATE_BACKENDS(DocumentUploadTest);

} // namespace
} // namespace zorv::test
