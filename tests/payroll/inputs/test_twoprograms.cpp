// Two programs saving one salary month at the same time (two operators on one computer, or two
// windows) keep every save. Each program is this test program started again; both save the
// loss-of-pay days of their own employees of June through the month editor's save, over and over,
// and write down what each save did. Afterwards every employee must hold the last days saved for
// him, booked and paid accordingly, and no save may have failed.
#include "foundation/common/messages.h"
#include "payroll/inputs/monthrecord.h"
#include "tests/payroll/inputs/inputsfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>

using namespace zorv;
using namespace zorv::payroll::inputs;

namespace {

constexpr int kEmployeesPerProgram = 4;
// Saves per program, and the time after which a program stops early all the same, so that a
// slow machine keeps the test program within its minute. What is asserted does not depend on
// how many saves were made.
constexpr int kSaves = 300;
constexpr qint64 kSavingMs = 20000;

// The days saved for an employee at a program's `i`-th save: 1 to 29, never the same twice in a
// row for one employee, so that every save changes the month.
double daysAt(int i)
{
    return 1 + (i / kEmployeesPerProgram) % 29;
}

// One program: saves the loss-of-pay days of the employees ZORV_SAVER_EMPLOYEES (EMP_IDs) in
// turn, once "go" is read, and writes a line for each save: "SAVED <emp> <days>", "REFUSED <text>"
// or "FAILED <text of the error box the month editor would show>".
TEST(TwoProgramsChild, Save)
{
    if (!qEnvironmentVariableIsSet("ZORV_SAVER_CODE"))
        GTEST_SKIP() << "started by the two-program test only";
    test::TempHome home;
    const QString code = qEnvironmentVariable("ZORV_SAVER_CODE");
    const db::Database db = qEnvironmentVariableIsSet("ZORV_SAVER_SQLITE")
                                ? db::Database::openSqlite(qEnvironmentVariable("ZORV_SAVER_SQLITE"), code)
                                : db::Database::openPostgres(*test::pgServer(), code);
    const payroll::PayrollContext ctx = test::inputsContext(db, code);
    std::vector<qint64> employees;
    for (const QString& id : qEnvironmentVariable("ZORV_SAVER_EMPLOYEES").split(QLatin1Char(',')))
        employees.push_back(id.toLongLong());
    ASSERT_EQ(employees.size(), size_t(kEmployeesPerProgram));

    std::cout << "READY" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    MessageRecorder boxes;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kSaves && clock.elapsed() < kSavingMs; ++i) {
        const qint64 emp = employees[size_t(i % kEmployeesPerProgram)];
        const double days = daysAt(i);
        try {
            std::optional<MonthRecord> m = readMonthRecord(ctx, emp);
            if (!m) {
                std::cout << "REFUSED no month of " << emp << std::endl;
                continue;
            }
            m->lop = days;
            const EditorResult r = saveMonthRecord(ctx, *m, false);
            if (r.ok())
                std::cout << "SAVED " << emp << ' ' << days << std::endl;
            else
                std::cout << "REFUSED " << r.message.toStdString() << std::endl;
        } catch (const std::exception& e) {
            Messages::error(e, QStringLiteral("ATTF"), QStringLiteral("Save_Record"));
            std::cout << "FAILED " << boxes.last().replace(QLatin1Char('\n'), QLatin1Char('|')).toStdString() << std::endl;
        }
    }
    std::cout << "DONE" << std::endl;
}

class TwoProgramsTest : public test::InputsTest {
protected:
    void SetUp() override
    {
        InputsTest::SetUp();
        if (IsSkipped())
            return;
        lwpHead();
        for (int i = 0; i < 2 * kEmployeesPerProgram; ++i) {
            const qint64 emp = employee(QStringLiteral("E%1").arg(i + 1, 3, 10, QLatin1Char('0')));
            month(emp);
            employees.push_back(emp);
        }
    }

    std::unique_ptr<QProcess> program(int first)
    {
        QStringList ids;
        for (int i = first; i < first + kEmployeesPerProgram; ++i)
            ids << QString::number(employees[size_t(i)]);
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("ZORV_SAVER_CODE"), company().code());
        if (backend() == db::Backend::SQLite)
            e.insert(QStringLiteral("ZORV_SAVER_SQLITE"), company().location().sqliteFile);
        e.insert(QStringLiteral("ZORV_SAVER_EMPLOYEES"), ids.join(QLatin1Char(',')));
        p->setProcessEnvironment(e);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TwoProgramsChild.Save")});
        return p;
    }

    // Reads the program's lines up to the one that is `last`, or to its end.
    static QStringList linesUpTo(QProcess& p, const QString& last, QString* all)
    {
        QStringList lines;
        while (true) {
            while (p.canReadLine()) {
                const QString line = QString::fromUtf8(p.readLine()).trimmed();
                *all += line + QLatin1Char('\n');
                lines << line;
                if (line == last)
                    return lines;
            }
            if (p.state() == QProcess::NotRunning || !p.waitForReadyRead(60000))
                return lines + QString::fromUtf8(p.readAll()).split(QLatin1Char('\n'));
        }
    }

    std::vector<qint64> employees;
};

TEST_P(TwoProgramsTest, TwoProgramsSavingOneMonthLoseNoSave)
{
    std::unique_ptr<QProcess> programs[] = {program(0), program(kEmployeesPerProgram)};
    QString output[2];
    // Both are ready to save before either begins.
    for (int k = 0; k < 2; ++k)
        ASSERT_TRUE(linesUpTo(*programs[k], QStringLiteral("READY"), &output[k]).contains(QStringLiteral("READY")))
            << output[k].toStdString() << programs[k]->readAllStandardError().toStdString();
    // Each "go" is sent now: a QProcess writes its buffer only while it is waited on.
    for (auto& p : programs) {
        p->write("go\n");
        ASSERT_TRUE(p->waitForBytesWritten(30000));
        p->closeWriteChannel();
    }

    QHash<qint64, double> lastSaved;
    QStringList notSaved;
    int saved = 0;
    for (int k = 0; k < 2; ++k) {
        const QStringList lines = linesUpTo(*programs[k], QStringLiteral("DONE"), &output[k]);
        ASSERT_TRUE(lines.contains(QStringLiteral("DONE"))) << output[k].toStdString();
        ASSERT_TRUE(programs[k]->waitForFinished(30000));
        EXPECT_EQ(programs[k]->exitCode(), 0) << output[k].toStdString();
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("SAVED "))) {
                const QStringList f = line.split(QLatin1Char(' '));
                lastSaved[f[1].toLongLong()] = f[2].toDouble();
                ++saved;
            } else if (line.startsWith(QLatin1String("REFUSED ")) || line.startsWith(QLatin1String("FAILED "))) {
                notSaved << line;
            }
        }
    }
    // No save is lost, and none is refused for a locked database.
    EXPECT_TRUE(notSaved.isEmpty()) << notSaved.size() << " of " << saved + notSaved.size() << " saves not made:\n"
                                    << notSaved.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : notSaved) {
        EXPECT_FALSE(line.contains(QLatin1String("locked"), Qt::CaseInsensitive)) << line.toStdString();
    }
    // Every employee was saved at least once by his own program.
    ASSERT_EQ(lastSaved.size(), 2 * kEmployeesPerProgram) << output[0].toStdString() << output[1].toStdString();

    // Each employee holds the days last saved for him, booked as the month's one loss-of-pay row,
    // and his Basic of 30,000 paid for the days left: June has 30 days, so each day of loss of
    // pay costs 1,000 (for 7 days, 30,000 x 23 / 30 = 23,000).
    const qint64 lwp = lwpHead();
    for (qint64 emp : employees) {
        SCOPED_TRACE(emp);
        const double days = lastSaved.value(emp);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT LOP FROM ATT WHERE EMP_ID = ?"), {emp}), days);
        const auto taken = db().rows(QStringLiteral("SELECT QTY FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = 'TAKEN' AND LEAVE_HEAD_ID = ?"),
                                     {emp, lwp});
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_DOUBLE_EQ(taken[0].value(0).toDouble(), days);
        EXPECT_DOUBLE_EQ(pamount(emp, basicHead), 30000 - 1000 * days);
    }
}

ZORV_INSTANTIATE_BACKENDS(TwoProgramsTest);

} // namespace
