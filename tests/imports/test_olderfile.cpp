#include "imports/olderaccess.h"
#include "imports/olderfile.h"
#include "tests/imports/importfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace zorv::imports;

namespace zorv::test {

// The older program's file is a database of its own holding its monthly salary table EMP.
class OlderFileTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        if (IsSkipped())
            return;
        c1 = saveNew(validEntry(QStringLiteral("1")));
        const db::Database& d = db();
        for (const char* head : {"Basic", "HRA", "PF"})
            d.exec(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D) VALUES (?, 'E', 'E')"), {QLatin1String(head)});
        // The upgrade's own EL and CL.
        el = d.scalar(QStringLiteral("SELECT MIN(ID) FROM LEAVEMST WHERE LEAVE_HEAD = 'EL'")).toLongLong();
        ASSERT_GT(el, 0);
        ASSERT_TRUE(d.scalar(QStringLiteral("SELECT ID FROM LEAVEMST WHERE LEAVE_HEAD = 'CL'")).isValid());
        shift = d.insert(QStringLiteral("INSERT INTO SHIFT (SHIFT_NAME) VALUES ('Shift (8.5)')"), {});
        hraRow = d.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, (SELECT ID FROM EDPS WHERE EDPS = 'HRA'), 4000)"), {c1});

        older = std::make_unique<TempCompany>(backend());
        older->db().exec(QStringLiteral("CREATE TABLE EMP (MONTH DATE, EMP_CODE VARCHAR(20), EMP_NAME VARCHAR(100), EMP_TYPE VARCHAR(20), "
                                        "TOT_HOUR FLOAT, ADD1 VARCHAR(50), ADD2 VARCHAR(50), ADD3 VARCHAR(50), DEPT VARCHAR(50), "
                                        "DESIG VARCHAR(50), DOJ DATE, DOB DATE, PF_NO VARCHAR(20), FPF_NO VARCHAR(20), "
                                        "OLD_PF_NO VARCHAR(20), ESI_NO VARCHAR(20), OTYN VARCHAR(1), FOOD_RATE FLOAT, OT_RATE FLOAT, "
                                        "SRNO INT, BASIC FLOAT, HRA FLOAT, DA FLOAT, LWCF FLOAT, PF FLOAT, ESI FLOAT, EL_EARN FLOAT, "
                                        "EL_DAYS FLOAT, CL_EARN FLOAT, CL_DAYS FLOAT, ELYN VARCHAR(1), CLYN VARCHAR(1))"));
        // C1 over three months (his balance counts them all), and a new employee the file cannot
        // describe fully: the save needs a location, which the file does not hold.
        addRow(QDate(2008, 9, 1), QStringLiteral("C1"), 1.5, 0);
        addRow(QDate(2008, 10, 1), QStringLiteral("C1"), 1.5, 0);
        addRow(QDate(2008, 11, 1), QStringLiteral("C1"), 1.5, 2);
        addRow(QDate(2008, 11, 1), QStringLiteral("N1"), 1, 0);
    }
    void TearDown() override
    {
        older.reset();
        ImportTest::TearDown();
    }
    void addRow(const QDate& month, const QString& code, double earned, double taken)
    {
        older->db().exec(QStringLiteral("INSERT INTO EMP (MONTH, EMP_CODE, EMP_NAME, EMP_TYPE, TOT_HOUR, ADD1, ADD2, ADD3, DEPT, DESIG, DOJ, "
                                        "PF_NO, OTYN, FOOD_RATE, OT_RATE, SRNO, BASIC, HRA, DA, PF, ESI, EL_EARN, EL_DAYS, CL_EARN, "
                                        "CL_DAYS, ELYN, CLYN) VALUES (?, ?, 'AB CD', 'TEMPORARY', 8.5, ' 12 Road', '', 'Pune ', 'Accounts', "
                                        "'Clerk', ?, 'MH/1', 'Y', 25, 2, 7, 20000, 0, 900, 1800, 0, ?, ?, 1, 0, 'Y', 'N')"),
                         {month, code, QDate(2005, 6, 1), earned, taken});
    }
    OlderFileRequest request(bool writeGoodRows) const
    {
        OlderFileRequest r;
        r.import = allRights();
        r.writeGoodRows = writeGoodRows;
        return r;
    }
    QString empText(const char* columns) const
    {
        const auto r = db().row(QStringLiteral("SELECT %1 FROM EMP WHERE EMP_ID = ?").arg(QLatin1String(columns)), {c1});
        QStringList out;
        for (int i = 0; i < r->count(); ++i)
            out << (r->value(i).typeId() == QMetaType::QDate ? r->value(i).toDate().toString(Qt::ISODate) : r->value(i).toString());
        return out.join(QLatin1Char('|'));
    }

    std::unique_ptr<TempCompany> older;
    qint64 c1 = 0, el = 0, shift = 0, hraRow = 0;
};

// A row the save refuses keeps the whole month out unless the good rows are asked for; then the
// existing employee takes what the file holds, and nothing the file lacks is made up.
TEST_P(OlderFileTest, CarriesWhatTheFileHoldsAndNothingElse)
{
    const QString before = empText("EMP_NAME, DOB, LOCATION, SHIFT_ID");
    EXPECT_EQ(olderFileDuplicateNames(context(), older->db()), QStringList{"AB CD ! C1"});
    const OlderFileResult refused = transferOlderFile(context(), older->db(), request(false));
    EXPECT_EQ(refused.status, ImportStatus::Refused);
    EXPECT_EQ(refused.month, QDate(2008, 11, 1));
    ASSERT_FALSE(refused.refused.isEmpty());
    for (const RefusedCell& c : refused.refused)
        EXPECT_EQ(c.row, 2) << refusalText(c).toStdString();   // N1, the month's second row
    EXPECT_EQ(empText("EMP_NAME, DOB, LOCATION, SHIFT_ID"), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE")), 0);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const OlderFileResult r = transferOlderFile(context(), older->db(), request(true));
        ASSERT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString() << r.message.toStdString();
        EXPECT_EQ(r.overwritten, 1);
        EXPECT_EQ(r.added, 0);
        EXPECT_EQ(r.refused.size(), refused.refused.size());
        EXPECT_TRUE(r.notCarried.contains(QStringLiteral("DA")));
        EXPECT_TRUE(r.notCarried.contains(QStringLiteral("ESIC")));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_CODE = 'N1'")), 0);
        // What the file holds.
        EXPECT_EQ(empText("EMP_NAME, EMP_CODE, ADDRESS, PF_NO, FOOD_RATE, OT_FACTOR, EMP_NO, OTYN, CONTRACT"),
                  QStringLiteral("AB CD ! C1|C1|12 Road  Pune|MH/1|25|2|7|1|1"));
        EXPECT_EQ(db::toDate(db().scalar(QStringLiteral("SELECT DOJ FROM EMP WHERE EMP_ID = ?"), {c1})), QDate(2005, 6, 1));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT SHIFT_ID FROM EMP WHERE EMP_ID = ?"), {c1}).toLongLong(), shift);
        // What it lacks stays: no made-up birth date or location.
        EXPECT_EQ(db::toDate(db().scalar(QStringLiteral("SELECT DOB FROM EMP WHERE EMP_ID = ?"), {c1})), QDate(1990, 8, 15));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT LOCATION FROM EMP WHERE EMP_ID = ?"), {c1}).toLongLong(), loc1);
        // Basic from the file, HRA 0 keeps the stored amount, PF added once, DA not a head here.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = (SELECT ID FROM EDPS WHERE EDPS = 'Basic')"),
                              {c1}).toDouble(), 20000.0);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE ID = ?"), {hraRow}).toDouble(), 4000.0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = (SELECT ID FROM EDPS WHERE EDPS = 'PF')"), {c1}), 1);
        // EL: 4.5 credited less 2 taken up to November's end, dated November's first day; CL not flagged; no loss-of-pay opening.
        const auto opening = db().row(QStringLiteral("SELECT LEAVE_HEAD_ID, OP_QTY, START_DATE FROM EMPLEAVE WHERE EMP_ID = ?"), {c1});
        ASSERT_TRUE(opening);
        EXPECT_EQ(opening->value(0).toLongLong(), el);
        EXPECT_DOUBLE_EQ(opening->value(1).toDouble(), 2.5);
        EXPECT_EQ(db::toDate(opening->value(2)), QDate(2008, 11, 1));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'O/B' AND EMP_ID = ?"), {c1}), 1);
    }
}

// A company without the salary head Basic takes the rest of the file.
TEST_P(OlderFileTest, WithoutTheHeadBasicTheRestIsCarried)
{
    db().exec(QStringLiteral("DELETE FROM EDPS WHERE EDPS = 'Basic'"));
    const OlderFileResult r = transferOlderFile(context(), older->db(), request(true));
    ASSERT_EQ(r.status, ImportStatus::Done) << refusalList(r.refused).toStdString() << r.message.toStdString();
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_TRUE(r.notCarried.contains(QStringLiteral("Basic")));
    EXPECT_EQ(r.overwritten, 1);
    EXPECT_EQ(empText("EMP_NAME"), QStringLiteral("AB CD ! C1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = (SELECT ID FROM EDPS WHERE EDPS = 'PF')"), {c1}), 1);
}

// Without the overwrite the existing employee is left as he is, his salary and leave too; an
// empty file transfers nothing.
TEST_P(OlderFileTest, WithoutOverwriteTheEmployeeStaysAsHeIs)
{
    older->db().exec(QStringLiteral("DELETE FROM EMP WHERE EMP_CODE = 'N1'"));
    OlderFileRequest r = request(false);
    r.import.overwrite = false;
    const OlderFileResult res = transferOlderFile(context(), older->db(), r);
    ASSERT_EQ(res.status, ImportStatus::Done) << refusalList(res.refused).toStdString();
    EXPECT_EQ(res.skipped, 1);
    EXPECT_EQ(empText("EMP_NAME"), QStringLiteral("Employee 1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE")), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FOOD_RATE FROM EMP WHERE EMP_ID = ?"), {c1}).toDouble(), 0.0);

    older->db().exec(QStringLiteral("DELETE FROM EMP"));
    const OlderFileResult none = transferOlderFile(context(), older->db(), request(true));
    EXPECT_EQ(none.status, ImportStatus::Refused);
    EXPECT_EQ(none.message, QStringLiteral("Source Record Not found..."));
}

ZORV_INSTANTIATE_BACKENDS(OlderFileTest);

// The comma-separated text of mdb-export: quotes, doubled quotes, commas and line breaks inside
// quotes, nulls, a last line without its line break.
TEST(OlderAccessCsv, SplitsFieldsAsMdbExportWritesThem)
{
    struct Case {
        const char* text;
        std::vector<std::vector<const char*>> rows;   // nullptr: null
    };
    const Case cases[] = {
        {"A,B\n1,2\n", {{"A", "B"}, {"1", "2"}}},
        {"A,B\r\n\"x, y\",\r\n", {{"A", "B"}, {"x, y", nullptr}}},
        {"\"say \"\"hi\"\"\",\"\"\n", {{"say \"hi\"", ""}}},
        {"\"two\nlines\",3", {{"two\nlines", "3"}}},
        {",,\n", {{nullptr, nullptr, nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto rows = splitCsv(QString::fromUtf8(c.text));
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(rows[r].size(), c.rows[r].size()) << r;
            for (size_t f = 0; f < rows[r].size(); ++f) {
                if (c.rows[r][f] == nullptr)
                    EXPECT_FALSE(rows[r][f].isValid()) << r << "," << f;
                else
                    EXPECT_EQ(rows[r][f].toString(), QString::fromUtf8(c.rows[r][f])) << r << "," << f;
            }
        }
    }
}

// The ways a file fails to be read: a stand-in mdb-export on the PATH fails, or prints what a
// broken file would give.
class OlderAccessTest : public OlderFileTest {
protected:
    void SetUp() override
    {
        OlderFileTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(tools.isValid());
        savedPath = qgetenv("PATH");
        qputenv("PATH", tools.path().toLocal8Bit() + ':' + savedPath);
        mdb = tools.filePath(QStringLiteral("MIRQ08.mdb"));
        QFile f(mdb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("standing in for an Access file");
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        OlderFileTest::TearDown();
    }
    void standIn(const QByteArray& script) const
    {
        QFile f(tools.filePath(QStringLiteral("mdb-export")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void exportText(const QByteArray& csv) const
    {
        QFile f(mdb + QStringLiteral(".csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(csv);
        f.close();
        standIn("[ \"$#\" = 6 ] && [ \"$6\" = EMP ] || exit 2\n"
                "[ -f \"$5\" ] || exit 3\nexec cat \"$5.csv\"\n");
    }

    QTemporaryDir tools;
    QByteArray savedPath;
    QString mdb;
};

TEST_P(OlderAccessTest, AFileThatCannotBeReadIsRefusedByName)
{
    // No mdb-export on the PATH at all.
    qputenv("PATH", tools.path().toLocal8Bit());
    AccessCopy copy = copyAccessTable(mdb);
    EXPECT_FALSE(copy.ok);
    EXPECT_TRUE(copy.error.contains(QStringLiteral("mdbtools"))) << copy.error.toStdString();
    EXPECT_TRUE(copy.error.contains(QStringLiteral("MIRQ08.mdb"))) << copy.error.toStdString();
    qputenv("PATH", tools.path().toLocal8Bit() + ':' + savedPath);

    // The tool fails (no such table, not an Access file).
    standIn("echo 'Error: Table EMP does not exist in this database.' >&2\nexit 1\n");
    copy = copyAccessTable(mdb);
    EXPECT_FALSE(copy.ok);
    EXPECT_EQ(copy.error, QStringLiteral("The Access file MIRQ08.mdb cannot be read, or it holds no table EMP."));
    EXPECT_FALSE(copy.error.contains(QStringLiteral("does not exist")));

    // A column name that could not be put into SQL as it stands.
    exportText("MONTH,\"EMP CODE\"); DROP TABLE EMP; --\"\n2008-11-01,C1\n");
    copy = copyAccessTable(mdb);
    EXPECT_FALSE(copy.ok);
    EXPECT_TRUE(copy.error.contains(QStringLiteral("column name"))) << copy.error.toStdString();

    // A missing file.
    copy = copyAccessTable(tools.filePath(QStringLiteral("NONE.mdb")));
    EXPECT_FALSE(copy.ok);
    EXPECT_TRUE(copy.error.startsWith(QStringLiteral("Source File Not Found: "))) << copy.error.toStdString();
}

ZORV_INSTANTIATE_BACKENDS(OlderAccessTest);

// A real Access file read through the installed mdb-export: its dates come out as days, so the
// month's rows are found and the transfer carries them. The file's table is reshaped into the
// older program's layout inside the copy; its dates and texts are those the tool wrote.
class OlderRealAccessTest : public OlderFileTest {
protected:
    void SetUp() override
    {
        OlderFileTest::SetUp();
        if (IsSkipped())
            return;
        file = QStringLiteral(ZORV_SOURCE_DIR "/../shared/fixtures/access/DateTestDatabase.mdb");
        if (!QFileInfo(QFileInfo(file).absolutePath()).isDir())
            GTEST_SKIP() << "no folder of test Access files at " << QFileInfo(file).absolutePath().toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("mdb-export")).isEmpty())
            GTEST_SKIP() << "mdb-export (package mdbtools) is not installed";
    }
    QString file;
};

TEST_P(OlderRealAccessTest, DatesOfARealFileComeOutAsDaysAndTheMonthIsFound)
{
    AccessCopy copy = copyAccessTable(file, QStringLiteral("DateTest"));
    ASSERT_TRUE(copy.ok) << copy.error.toStdString();
    // Row 1 holds 2 December 2021 in every date column.
    const auto row = copy.db.row(QStringLiteral("SELECT DateTimeCol, DateCol, TimeCol FROM DateTest WHERE IDCol = '1'"));
    ASSERT_TRUE(row);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(row->value(i).toString(), QStringLiteral("2021-12-02")) << i;
        EXPECT_EQ(db::toDate(row->value(i)), QDate(2021, 12, 2)) << i;
    }
    copy.db.exec(QStringLiteral(
        "CREATE TABLE EMP AS SELECT DateCol AS MONTH, 'C1' AS EMP_CODE, ShortTextCol AS EMP_NAME, 'TEMPORARY' AS EMP_TYPE, "
        "'8.5' AS TOT_HOUR, '12 Road' AS ADD1, '' AS ADD2, 'Pune' AS ADD3, 'Accounts' AS DEPT, 'Clerk' AS DESIG, "
        "DateTimeCol AS DOJ, NULL AS DOB, 'MH/1' AS PF_NO, NULL AS FPF_NO, NULL AS OLD_PF_NO, NULL AS ESI_NO, 'Y' AS OTYN, "
        "'25' AS FOOD_RATE, '2' AS OT_RATE, '7' AS SRNO, '21000' AS BASIC, '0' AS HRA, '900' AS DA, '0' AS LWCF, "
        "'1800' AS PF, '0' AS ESI, '1.5' AS EL_EARN, '0.5' AS EL_DAYS, '1' AS CL_EARN, '0' AS CL_DAYS, 'Y' AS ELYN, "
        "'N' AS CLYN FROM DateTest WHERE IDCol = '1'"));
    const OlderFileResult res = transferOlderFile(context(), copy.db, request(false));
    ASSERT_EQ(res.status, ImportStatus::Done) << refusalList(res.refused).toStdString() << res.message.toStdString();
    EXPECT_EQ(res.month, QDate(2021, 12, 1));
    EXPECT_EQ(res.rows, 1);
    EXPECT_EQ(res.overwritten, 1);
    EXPECT_EQ(empText("EMP_NAME, DOJ, FOOD_RATE"), QStringLiteral("Hello ! C1|2021-12-02|25"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = (SELECT ID FROM EDPS WHERE EDPS = 'Basic')"),
                          {c1}).toDouble(), 21000.0);
    const auto opening = db().row(QStringLiteral("SELECT OP_QTY, START_DATE FROM EMPLEAVE WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {c1, el});
    ASSERT_TRUE(opening);
    EXPECT_DOUBLE_EQ(opening->value(0).toDouble(), 1.0);
    EXPECT_EQ(db::toDate(opening->value(1)), QDate(2021, 12, 1));
}

ZORV_INSTANTIATE_BACKENDS(OlderRealAccessTest);

} // namespace zorv::test
