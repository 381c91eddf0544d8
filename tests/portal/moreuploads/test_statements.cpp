#include "tests/portal/moreuploads/moreuploadsfixture.h"
#include "tests/portal/refuserows.h"

#include "payroll/heads/formulatext.h"
#include "platform/db/dberror.h"
#include "reports/render/reportrender.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <map>
#include <stdexcept>

namespace zorv::test {
namespace {

using portal::UploadContext;
using portal::UploadOutcome;

const QString kFtpUser = QStringLiteral("myzorv");
const QString kFtpPassword = QStringLiteral("ftp-S3cret");

// The loopback FTP server of tests/platform/ftp/ftp_server.py over a temporary folder.
class FtpServer {
public:
    FtpServer()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("root/myzorv/zorv"));
        const QString script = QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/ftp/ftp_server.py");
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("--root"), root(), QStringLiteral("--user"), kFtpUser,
                                                          QStringLiteral("--password"), kFtpPassword});
        while (!m_proc.canReadLine() && (m_proc.waitForReadyRead(1000) || m_proc.state() == QProcess::Running)) {
        }
        port = m_proc.readLine().trimmed().toInt();
    }
    ~FtpServer()
    {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }
    QByteArray remote(const QString& relative) const
    {
        QFile f(root() + QLatin1Char('/') + relative);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
};

// ---------------------------------------------------------------------------------------------
// The month's statements

class StatementTest : public MoreUploadsTest {
protected:
    void SetUp() override
    {
        MoreUploadsTest::SetUp();
        if (IsSkipped())
            return;
        for (int e : {asha, ravi, meena, john, oldTimer}) {
            db().insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 10000)"), {e, basic});
            db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, IN_TIME, OUT_TIME) VALUES (?, ?, 9, 18)"), {e, QDate(2024, 6, 3)});
        }
        db().execute(QStringLiteral("UPDATE EDPS SET CTCYN = 1 WHERE ID = ?"), {basic});
        db().insert(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 1600)"), {asha, conveyance});
        db().insert(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 1600)"), {oldTimer, conveyance});
    }
    UploadContext ftpUpload(const FtpServer& server) const
    {
        UploadContext u = upload();
        u.payroll.settings.setText(Setting::FTPIP, QStringLiteral("127.0.0.1"));
        u.payroll.settings.setText(Setting::FTPPORT, QString::number(server.port));
        u.payroll.settings.setText(Setting::FTPUserName, kFtpUser);
        u.payroll.settings.setText(Setting::FTPPassword, crypto::sealSecret(kFtpPassword));
        u.attendanceStart = june;
        return u;
    }
    // The rows of a statement table: employee -> FILE_PATH.
    std::map<int, QString> rows(const QString& table) const
    {
        std::map<int, QString> m;
        for (const QSqlRecord& r : portalDb.rows(QStringLiteral("SELECT EMP_ID, FILE_PATH FROM %1 WHERE COMPANY_CODE = 'AB' AND MONTH = ?").arg(table),
                                                 {june}))
            m[r.value(0).toInt()] = r.value(1).toString();
        return m;
    }
    static QString renderPdf(const payroll::PayrollContext& c, const reports::ReportJob& job, const QString& file)
    {
        const reports::RenderResult r = reports::renderJobPdf(c, job, file);
        return r.ok ? QString() : (r.error.isEmpty() ? QStringLiteral("not rendered") : r.error);
    }
};

TEST_P(StatementTest, EachStatementIsSentAndReadBackForEveryEmployeeMonthALeaversToo)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    struct Case {
        portal::StatementKind kind;
        const char* table;
        const char* folder;  // under the FTP log-in folder and the portal pages' "../"
        std::vector<int> employees;
        const char* text;    // a text the statement shows
    };
    const Case cases[] = {
        // The old timer left before the month and has its employee-month: he gets his too.
        {portal::StatementKind::Ctc, "CTC", "zorv/CTC/", {asha, ravi, meena, john, oldTimer}, "Basic"},
        {portal::StatementKind::Attendance, "ATTENDANCE", "zorv/", {asha, ravi, meena, john, oldTimer}, "Attendance"},
        {portal::StatementKind::Reimbursement, "REIMB", "zorv/", {asha, oldTimer}, "Conveyance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        UploadContext u = ftpUpload(server);
        const UploadOutcome o = portal::uploadStatements(u, c.kind, renderPdf);
        ASSERT_TRUE(o.ok) << o.message.toStdString() << " " << o.failures.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(o.written, int(c.employees.size()));
        const auto got = rows(QLatin1String(c.table));
        ASSERT_EQ(got.size(), c.employees.size());
        for (int e : c.employees) {
            ASSERT_TRUE(got.count(e)) << e;
            const QString path = got.at(e);
            ASSERT_TRUE(path.startsWith(QStringLiteral("../") + QLatin1String(c.folder))) << path.toStdString();
            const QString name = path.mid(3 + int(qstrlen(c.folder)));
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[TAR]_[0-9A-F]{16}\\.PDF$")).match(name).hasMatch()) << name.toStdString();
            const QByteArray pdf = server.remote(QStringLiteral("myzorv/") + QLatin1String(c.folder) + name);
            ASSERT_TRUE(pdf.startsWith("%PDF")) << name.toStdString();
            QTemporaryDir d;
            QFile f(d.filePath(QStringLiteral("x.pdf")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(pdf);
            f.close();
            EXPECT_TRUE(pdfText(f.fileName()).contains(QLatin1String(c.text))) << name.toStdString();
        }
    }
}

TEST_P(StatementTest, RerunSkipsCtcAndReimbursementAndRewritesAttendance)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    struct Case {
        portal::StatementKind kind;
        const char* table;
        bool rewrites;
    };
    const Case cases[] = {
        {portal::StatementKind::Ctc, "CTC", false},
        {portal::StatementKind::Attendance, "ATTENDANCE", true},
        {portal::StatementKind::Reimbursement, "REIMB", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        UploadContext u = ftpUpload(server);
        ASSERT_TRUE(portal::uploadStatements(u, c.kind, renderPdf).ok);
        const auto first = rows(QLatin1String(c.table));
        const UploadOutcome again = portal::uploadStatements(u, c.kind, renderPdf);
        ASSERT_TRUE(again.ok) << again.message.toStdString();
        const auto second = rows(QLatin1String(c.table));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table))), int(first.size())) << "no second row";
        if (c.rewrites) {
            EXPECT_EQ(again.written, int(first.size()));
            for (const auto& [emp, path] : first)
                EXPECT_NE(second.at(emp), path) << "a fresh document under a new name";
        } else {
            EXPECT_EQ(again.written, 0);
            EXPECT_EQ(again.skipped, int(first.size()));
            EXPECT_EQ(second, first);
        }
    }
}

// A report that writes no file leaves that employee without a row or a file; the run goes on
// with the next employee in every statement, with or without "Skip Upload Errors". A failure
// of another kind (the report cannot be made at all) ends the CTC and reimbursement uploads,
// and the attendance upload unless "Skip Upload Errors" is ticked.
TEST_P(StatementTest, AFailedReportSendsNothingAndRecordsNothing)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    // The second report of a run (Ravi's, in code order) fails.
    int calls = 0;
    const auto failingForRavi = [&calls](const payroll::PayrollContext& c, const reports::ReportJob& job, const QString& file) {
        if (++calls == 2)
            return QStringLiteral("the template failed");
        return renderPdf(c, job, file);
    };
    const auto throwingForRavi = [&calls](const payroll::PayrollContext& c, const reports::ReportJob& job, const QString& file) {
        if (++calls == 2)
            throw std::runtime_error("the report cannot be made");
        return renderPdf(c, job, file);
    };
    struct Case {
        portal::StatementKind kind;
        const char* table;
        const char* prefix;
        bool skipErrors;
        bool throws;
        int written;
    };
    const Case cases[] = {
        // Five employees of the month: four written when the run goes on past Ravi.
        {portal::StatementKind::Ctc, "CTC", "CTC/T_", false, false, 4},
        {portal::StatementKind::Attendance, "ATTENDANCE", "A_", false, false, 4},
        {portal::StatementKind::Ctc, "CTC", "CTC/T_", true, true, 1},
        {portal::StatementKind::Attendance, "ATTENDANCE", "A_", false, true, 1},
        {portal::StatementKind::Attendance, "ATTENDANCE", "A_", true, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.skipErrors ? " skip" : "") + (c.throws ? " throws" : ""));
        portalDb.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(c.table)));
        const QString folder = server.root() + QStringLiteral("/myzorv/zorv/") + QString::fromLatin1(c.prefix).section(QLatin1Char('/'), 0, -2);
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            QFile::remove(QDir(folder).filePath(f));
        UploadContext u = ftpUpload(server);
        u.choices.skipErrors = c.skipErrors;
        calls = 0;
        const UploadOutcome o = c.throws ? portal::uploadStatements(u, c.kind, throwingForRavi)
                                         : portal::uploadStatements(u, c.kind, failingForRavi);
        EXPECT_FALSE(o.ok);
        ASSERT_EQ(o.failures.size(), 1);
        EXPECT_TRUE(o.failures.first().contains(QLatin1String("E002"))) << o.failures.first().toStdString();
        EXPECT_EQ(o.written, c.written);
        EXPECT_EQ(int(rows(QLatin1String(c.table)).size()), c.written);
        EXPECT_FALSE(rows(QLatin1String(c.table)).count(ravi));
        const QString mask = QString::fromLatin1(c.prefix).section(QLatin1Char('/'), -1) + QLatin1Char('*');
        EXPECT_EQ(int(QDir(folder).entryList({mask}, QDir::Files).size()), c.written);
    }
}

// The reimbursement statement's type is asked for each employee: "R" the reimbursement heads
// alone, "A" the salary heads paid too; a blank answer (Cancel) leaves that employee without a
// statement or row, and the run goes on with the next.
TEST_P(StatementTest, TheReimbursementTypeIsAskedForEveryEmployee)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    struct Case {
        const char* ashaAnswer;   // Asha (E001) is asked first, the old timer (E009) second
        const char* oldAnswer;
        bool ashaShowsSalary;     // Basic paid in June appears beside the reimbursement head
        bool oldShowsSalary;
    };
    const Case cases[] = {
        {"R", "r", false, false},
        {" a ", "R", true, false},
        {"", "A", false, true},
        {"X", "", false, false},   // any answer but "A" gives the reimbursement heads alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ashaAnswer) + "|" + c.oldAnswer);
        portalDb.execute(QStringLiteral("DELETE FROM REIMB"));
        QStringList answers{QLatin1String(c.ashaAnswer), QLatin1String(c.oldAnswer)};
        int asked = 0;
        UploadContext u = ftpUpload(server);
        u.askReimbursementType = [&] { return asked < answers.size() ? answers.at(asked++) : QStringLiteral("<asked too often>"); };
        const UploadOutcome o = portal::uploadStatements(u, portal::StatementKind::Reimbursement, renderPdf);
        EXPECT_EQ(asked, 2);
        const auto got = rows(QStringLiteral("REIMB"));
        const std::pair<int, const char*> employees[] = {{asha, c.ashaAnswer}, {oldTimer, c.oldAnswer}};
        QStringList unanswered;
        for (const auto& [emp, answer] : employees) {
            if (QString::fromLatin1(answer).trimmed().isEmpty()) {
                EXPECT_FALSE(got.count(emp)) << emp;
                unanswered << (emp == asha ? QStringLiteral("E001 Asha Rao") : QStringLiteral("E009 Old Timer"))
                        + QStringLiteral(": The statement was not written");
                continue;
            }
            ASSERT_TRUE(got.count(emp)) << emp;
            QTemporaryDir d;
            QFile f(d.filePath(QStringLiteral("x.pdf")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(server.remote(QStringLiteral("myzorv/zorv/") + got.at(emp).mid(int(qstrlen("../zorv/")))));
            f.close();
            const QString text = pdfText(f.fileName());
            EXPECT_TRUE(text.contains(QLatin1String("Conveyance"))) << emp;
            EXPECT_EQ(text.contains(QLatin1String("Basic")), emp == asha ? c.ashaShowsSalary : c.oldShowsSalary) << emp;
        }
        EXPECT_EQ(o.failures, unanswered);
        EXPECT_EQ(o.ok, unanswered.isEmpty()) << o.message.toStdString();
        EXPECT_EQ(o.written, 2 - int(unanswered.size()));
    }
}

// A statement row the portal does not take ends the CTC and reimbursement uploads, and the
// attendance upload unless "Skip Upload Errors" is ticked, which passes over that employee.
TEST_P(StatementTest, ARowThePortalRefusesEndsTheRunSaveAttendanceWithSkipUploadErrors)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    struct Case {
        portal::StatementKind kind;
        const char* table;
        int refused;      // the employee whose row is refused
        bool skipErrors;
        int written;
    };
    const Case cases[] = {
        {portal::StatementKind::Ctc, "CTC", ravi, true, 1},
        {portal::StatementKind::Reimbursement, "REIMB", asha, true, 0},
        {portal::StatementKind::Attendance, "ATTENDANCE", ravi, false, 1},
        {portal::StatementKind::Attendance, "ATTENDANCE", ravi, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.skipErrors ? " skip" : ""));
        const QString table = QLatin1String(c.table);
        portalDb.execute(QStringLiteral("DELETE FROM %1").arg(table));
        UploadContext u = ftpUpload(server);
        u.choices.skipErrors = c.skipErrors;
        refuseRows(portalDb, table, c.refused);
        const UploadOutcome o = portal::uploadStatements(u, c.kind, renderPdf);
        allowRows(portalDb, table);
        EXPECT_FALSE(o.ok);
        ASSERT_EQ(o.failures.size(), 1) << o.failures.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(o.failures.first().startsWith(c.refused == ravi ? QLatin1String("E002 Ravi Kumar: ") : QLatin1String("E001 Asha Rao: ")))
            << o.failures.first().toStdString();
        EXPECT_EQ(o.written, c.written);
        const auto got = rows(table);
        EXPECT_EQ(int(got.size()), c.written);
        EXPECT_FALSE(got.count(c.refused));
    }
}

TEST_P(StatementTest, AttendanceStartDateAndTheFilter)
{
    struct Case {
        QDate start;
        const char* refusal;
    };
    const Case cases[] = {
        {QDate(), "Please enter a valid date."},
        {QDate(2024, 4, 30), "Date can't be earlier than the previous month."},
        {QDate(2024, 5, 1), ""},
        {QDate(2024, 7, 26), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portal::attendanceStartRefusal(c.start, june), QLatin1String(c.refusal)) << c.start.toString().toStdString();

    FtpServer server;
    UploadContext u = ftpUpload(server);
    u.attendanceStart = QDate(2024, 4, 30);
    // A refused date is told and nothing is written; the run closes as after any other.
    const UploadOutcome early = portal::uploadStatements(u, portal::StatementKind::Attendance, renderPdf);
    EXPECT_EQ(early.message, QStringLiteral("Date can't be earlier than the previous month."));
    EXPECT_TRUE(early.ok);
    EXPECT_TRUE(early.failures.isEmpty());
    // Asked as the routine starts, the answer is checked the same way.
    int asked = 0;
    u.askAttendanceStart = [&asked] {
        ++asked;
        return QDate();
    };
    EXPECT_EQ(portal::uploadStatements(u, portal::StatementKind::Attendance, renderPdf).message, QStringLiteral("Please enter a valid date."));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rows(QStringLiteral("ATTENDANCE")).size(), 0u);
    u.askAttendanceStart = {};
    u.attendanceStart = june;
    // Nobody in the filter: told, nothing written, no failure.
    UploadContext nobody = u;
    nobody.filter.locations = {QStringLiteral("Nagpur")};
    const UploadOutcome none = portal::uploadStatements(nobody, portal::StatementKind::Attendance, renderPdf);
    EXPECT_EQ(none.message, QStringLiteral("Record Not Found in Transaction File..."));
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(rows(QStringLiteral("ATTENDANCE")).size(), 0u);
    u.filter.locations = {QStringLiteral("Mumbai")};
    ASSERT_TRUE(portal::uploadStatements(u, portal::StatementKind::Attendance, renderPdf).ok);
    ASSERT_TRUE(portal::uploadStatements(u, portal::StatementKind::Ctc, renderPdf).ok);
    EXPECT_EQ(rows(QStringLiteral("ATTENDANCE")).size(), 2u) << "the filter narrows the attendance statements";
    EXPECT_EQ(rows(QStringLiteral("CTC")).size(), 5u) << "but not the CTC statements";
}

// Without the portal (as under "Save Local") each statement ends at its first step in the run's
// error box; the attendance statements ask their start date before that.
TEST_P(StatementTest, WithoutThePortalEachStatementEndsInTheRunsErrorBox)
{
    for (const portal::StatementKind kind : {portal::StatementKind::Ctc, portal::StatementKind::Attendance, portal::StatementKind::Reimbursement}) {
        SCOPED_TRACE(int(kind));
        UploadContext closed = upload();
        closed.portal = db::Database();
        int asked = 0;
        closed.askAttendanceStart = [&asked, this] {
            ++asked;
            return june;
        };
        try {
            portal::uploadStatements(closed, kind, renderPdf);
            ADD_FAILURE() << "the closed portal was not raised";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.dbText(), QStringLiteral("The portal database is not open."));
        }
        EXPECT_EQ(asked, kind == portal::StatementKind::Attendance ? 1 : 0);
    }
}

TEST_P(StatementTest, CtcStatementBringsTheFormulaHeadsUpToDate)
{
    // HRA follows a formula on Basic; Asha's structure still holds an older HRA amount, which the
    // statement replaces, keeping it as the old amount.
    db().execute(QStringLiteral("UPDATE EDPS SET CTCYN = 1, FPRIORITY = 1, FORMULA1 = ? WHERE ID = ?"),
                 {payroll::heads::joinFormula({QStringLiteral("[Basic_AAMOUNT]"), QStringLiteral("*"), QStringLiteral("40%")}), hra});
    db().insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT, OLD_AMOUNT) VALUES (?, ?, 100, 0)"), {asha, hra});
    const QString structure = QStringLiteral("SELECT EDPS_ID, AMOUNT, OLD_AMOUNT FROM EMPS ORDER BY ID");
    const auto snapshot = [&] {
        QStringList rows;
        for (const QSqlRecord& r : db().rows(structure))
            rows << QStringLiteral("%1:%2:%3").arg(r.value(0).toInt()).arg(r.value(1).toDouble()).arg(r.value(2).toDouble());
        return rows;
    };
    const QStringList before = snapshot();

    FtpServer server;
    ASSERT_GT(server.port, 0);
    UploadContext u = ftpUpload(server);
    u.filter.employees = {QStringLiteral("Asha Rao")};
    ASSERT_TRUE(portal::uploadStatements(u, portal::StatementKind::Ctc, renderPdf).ok);
    QStringList updated = before;
    updated.last() = QStringLiteral("%1:4000:100").arg(hra);
    EXPECT_EQ(snapshot(), updated);

    const QString path = rows(QStringLiteral("CTC")).at(asha);
    QTemporaryDir d;
    QFile f(d.filePath(QStringLiteral("x.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(server.remote(QStringLiteral("myzorv/zorv/CTC/") + path.mid(int(qstrlen("../zorv/CTC/")))));
    f.close();
    EXPECT_TRUE(pdfText(f.fileName()).contains(QLatin1String("4,000.00"))) << "the statement shows the formula's amount";
}

TEST_P(StatementTest, MorvaGetsTheAnnualSheetCopiedIntoItsFolder)
{
    UploadContext u = upload(QStringLiteral("MORVA"));
    const QString folder = home().path() + QStringLiteral("morva-docs/");
    u.payroll.settings.setText(Setting::FTPIP, folder);
    const UploadOutcome o = portal::uploadStatements(u, portal::StatementKind::Ctc, renderPdf);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.written, 5);   // every employee-month of June
    const auto got = [&] {
        std::map<int, QString> m;
        for (const QSqlRecord& r : portalDb.rows(QStringLiteral("SELECT EMP_ID, FILE_PATH FROM CTC WHERE COMPANY_CODE = 'MORVA'")))
            m[r.value(0).toInt()] = r.value(1).toString();
        return m;
    }();
    ASSERT_TRUE(got.count(meena));
    ASSERT_TRUE(got.at(meena).startsWith(QLatin1String("../zorv/T_")));
    const QString copied = folder + got.at(meena).mid(int(qstrlen("../zorv/")));
    ASSERT_TRUE(QFile::exists(copied));
    EXPECT_TRUE(pdfText(copied).contains(QLatin1String("Annual Salary Register"))) << "the annual sheet in place of the CTC";
    EXPECT_TRUE(rows(QStringLiteral("CTC")).empty()) << "nothing under the other portal code";
}

ZORV_INSTANTIATE_BACKENDS(StatementTest);

} // namespace
} // namespace zorv::test
