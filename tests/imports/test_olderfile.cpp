#include "imports/olderaccess.h"
#include "imports/olderfile.h"
#include "tests/imports/importfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSqlField>
#include <QSqlRecord>
#include <functional>
#include <map>
#include <QTemporaryDir>

using namespace zorv::imports;

namespace zorv::test {

// The older program's monthly salary table EMP as the file copy holds it (read by mdb-export into
// SQLite), and a company with the heads and leave heads the transfer writes.
class OlderFileTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        if (IsSkipped())
            return;
        c1 = saveNew(validEntry(QStringLiteral("1")));
        const db::Database& d = db();
        for (const char* head : {"Basic", "PF", "ESIC", "HRA", "DA", "LWCF"})
            heads[QLatin1String(head)] =
                d.insert(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D) VALUES (?, 'E', 'E')"), {QLatin1String(head)});
        // The upgrade's own EL, CL and loss-of-pay heads.
        for (const char* leave : {"EL", "CL", "LWP"}) {
            leaves[QLatin1String(leave)] =
                d.scalar(QStringLiteral("SELECT MIN(ID) FROM LEAVEMST WHERE LEAVE_HEAD = ?"), {QLatin1String(leave)}).toLongLong();
            ASSERT_GT(leaves[QLatin1String(leave)], 0) << leave;
        }
        source = db::Database::openSqlite(dir.filePath(QStringLiteral("older.db")), QStringLiteral("OLDERFILE"));
        source.exec(QStringLiteral("CREATE TABLE EMP (MONTH, EMP_CODE, EMP_NAME, EL_EARN, EL_DAYS, CL_EARN, CL_DAYS)"));
    }
    void TearDown() override
    {
        source.close();
        ImportTest::TearDown();
    }
    void addMonth(const QDate& month, const QString& code, double elEarn, double elDays, double clEarn, double clDays)
    {
        source.exec(QStringLiteral("INSERT INTO EMP (MONTH, EMP_CODE, EMP_NAME, EL_EARN, EL_DAYS, CL_EARN, CL_DAYS) "
                                   "VALUES (?, ?, 'AB CD', ?, ?, ?, ?)"),
                    {month.toString(Qt::ISODate), code, elEarn, elDays, clEarn, clDays});
    }
    // A month row as the copy gives it: every column text; those not named are empty.
    static QSqlRecord rowOf(const std::map<QString, QString>& values)
    {
        QSqlRecord r;
        for (const char* c : {"EMP_CODE", "EMP_NAME", "EMP_TYPE", "TOT_HOUR", "ADD1", "ADD2", "ADD3", "DEPT", "DESIG", "DOJ", "DOB",
                              "PF_NO", "FPF_NO", "OLD_PF_NO", "ESI_NO", "OTYN", "FOOD_RATE", "OT_RATE", "SRNO", "BASIC", "HRA", "DA",
                              "LWCF", "PF", "ESI", "ELYN", "CLYN"}) {
            QSqlField f(QLatin1String(c), QMetaType(QMetaType::QString));
            const auto it = values.find(QLatin1String(c));
            if (it != values.end())
                f.setValue(it->second);
            r.append(f);
        }
        return r;
    }
    double amountOf(const QString& head) const
    {
        return db().scalar(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {c1, heads.value(head)}).toDouble();
    }
    int linesOf(const QString& head) const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = %1 AND EDPS_ID = %2").arg(c1).arg(heads.value(head)));
    }
    std::optional<QSqlRecord> openingOf(const QString& leave) const
    {
        return db().row(QStringLiteral("SELECT OP_QTY, ALLOTED, START_DATE FROM EMPLEAVE WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"),
                        {c1, leaves.value(leave)});
    }
    std::optional<QSqlRecord> ledgerOf(const QString& leave, const char* type) const
    {
        return db().row(QStringLiteral("SELECT QTY, DOC_DATE FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = ?"),
                        {c1, leaves.value(leave), QLatin1String(type)});
    }

    db::Database source;
    qint64 c1 = 0;
    QHash<QString, qint64> heads, leaves;
};

// November 2008's rows alone are transferred; the EL and CL balances run over every month of a
// code up to 30 November 2008 (April to November: 8 x 1.5 credited less 2 taken gives 10).
TEST_P(OlderFileTest, MonthRowsAndLeaveBalances)
{
    for (int m = 4; m <= 11; ++m)
        addMonth(QDate(2008, m, 1), QStringLiteral("E1"), 1.5, m == 7 ? 2 : 0, m == 11 ? 1 : 0, m == 11 ? 0.5 : 0);
    addMonth(QDate(2008, 12, 1), QStringLiteral("E1"), 1.5, 0, 1, 0);
    addMonth(QDate(2008, 11, 1), QStringLiteral("E2"), 0, 0, 0, 0);
    const std::vector<QSqlRecord> rows = imports::olderMonthRows(source);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(QStringLiteral("EMP_CODE")).toString(), QStringLiteral("E1"));
    EXPECT_EQ(rows[1].value(QStringLiteral("EMP_CODE")).toString(), QStringLiteral("E2"));
    const QHash<QString, OlderLeave> b = olderLeaveBalances(source);
    EXPECT_DOUBLE_EQ(b.value(QStringLiteral("E1")).el, 10.0);
    EXPECT_DOUBLE_EQ(b.value(QStringLiteral("E1")).cl, 0.5);
    EXPECT_DOUBLE_EQ(b.value(QStringLiteral("E2")).el, 0.0);
    EXPECT_FALSE(b.contains(QStringLiteral("E9")));   // no row for the code: 0 and 0

    source.exec(QStringLiteral("DELETE FROM EMP WHERE MONTH = '2008-11-01'"));
    EXPECT_TRUE(olderMonthRows(source).empty());
}

// What a row types into the employee form.
TEST_P(OlderFileTest, FormFieldsOfARow)
{
    struct Case {
        std::map<QString, QString> row;
        std::function<QString(const OlderEntry&)> field;
        QString expected;
    };
    const Case cases[] = {
        {{{"EMP_NAME", "AB CD"}, {"EMP_CODE", "0123"}}, [](const OlderEntry& e) { return e.name + QLatin1Char('|') + e.code; },
         QStringLiteral("AB CD ! 0123|0123")},
        {{{"TOT_HOUR", "8"}}, [](const OlderEntry& e) { return e.shift; }, QStringLiteral("Shift (8)")},
        {{{"TOT_HOUR", "8.5"}}, [](const OlderEntry& e) { return e.shift; }, QStringLiteral("Shift (8.5)")},
        {{{"EMP_TYPE", "TEMPORARY"}}, [](const OlderEntry& e) { return QString::number(e.contract); }, QStringLiteral("1")},
        {{{"EMP_TYPE", "PERMANENT"}}, [](const OlderEntry& e) { return QString::number(e.contract); }, QStringLiteral("0")},
        {{{"EMP_TYPE", "temporary"}}, [](const OlderEntry& e) { return QString::number(e.contract); }, QStringLiteral("0")},
        {{{"ADD1", " 12 Road"}, {"ADD2", ""}, {"ADD3", "Pune "}}, [](const OlderEntry& e) { return e.address; },
         QStringLiteral("12 Road  Pune")},
        {{{"DOJ", "2005-06-01"}, {"DOB", "1980-02-29"}}, [](const OlderEntry& e) { return e.doj + QLatin1Char('|') + e.dob; },
         QStringLiteral("01/06/2005|29/02/1980")},
        {{{"DOB", ""}}, [](const OlderEntry& e) { return e.dob; }, QStringLiteral("01/01/2001")},
        {{}, [](const OlderEntry& e) { return e.dob; }, QStringLiteral("01/01/2001")},
        {{{"DEPT", "Stores"}}, [](const OlderEntry& e) {
             return QStringList{e.dept, e.location, e.city, e.cityType, e.pymtMode, e.grade, e.gender, e.maritalStatus,
                                QLatin1Char('[') + e.father + QLatin1Char(']')}
                 .join(QLatin1Char('|'));
         },
         QStringLiteral("Stores|Deridedidar|Deridedidar|Non-Metro|Cheque|A|Male|Married|[ ]")},
        {{{"PF_NO", "MH/1"}, {"FPF_NO", "F2"}, {"OLD_PF_NO", "O3"}, {"ESI_NO", "E4"}},
         [](const OlderEntry& e) { return QStringList{e.pfNo, e.fpfNo, e.oldPfNo, e.esiNo}.join(QLatin1Char('|')); },
         QStringLiteral("MH/1|F2|O3|E4")},
    };
    for (const Case& c : cases) {
        const QString shown = c.field(olderEntry(rowOf(c.row)));
        EXPECT_EQ(shown, c.expected);
    }
}

// The columns, salary lines and leave openings the form does not hold, written for the employee
// the row went to; written again, nothing is doubled.
TEST_P(OlderFileTest, WhatTheFormDoesNotHold)
{
    const db::Database& d = db();
    const OlderHeads h = olderHeads(context());
    EXPECT_EQ(h.basic, heads.value(QStringLiteral("Basic")));
    EXPECT_EQ(h.lwp, leaves.value(QStringLiteral("LWP")));
    const qint64 hraLine = d.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 4000)"),
                                    {c1, heads.value(QStringLiteral("HRA"))});
    d.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 100)"), {c1, heads.value(QStringLiteral("Basic"))});
    const QSqlRecord row = rowOf({{"FOOD_RATE", "25"}, {"OT_RATE", "2"}, {"SRNO", "7"}, {"OTYN", "Y"}, {"BASIC", "20000"},
                                  {"HRA", "0"}, {"DA", "900"}, {"LWCF", "0"}, {"PF", "0"}, {"ESI", "250"}, {"ELYN", "Y"}, {"CLYN", "N"}});
    ASSERT_TRUE(writeOlderRowExtras(context(), h, c1, row, OlderLeave{10, 3}));
    const auto emp = d.row(QStringLiteral("SELECT FOOD_RATE, OT_FACTOR, EMP_NO, OTYN FROM EMP WHERE EMP_ID = ?"), {c1});
    EXPECT_DOUBLE_EQ(emp->value(0).toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(emp->value(1).toDouble(), 2.0);
    EXPECT_EQ(emp->value(2).toInt(), 7);
    EXPECT_EQ(emp->value(3).toInt(), 1);
    EXPECT_EQ(linesOf(QStringLiteral("Basic")), 1);
    EXPECT_DOUBLE_EQ(amountOf(QStringLiteral("Basic")), 20000.0);
    EXPECT_EQ(linesOf(QStringLiteral("PF")), 0);     // PF 0: no line
    EXPECT_EQ(linesOf(QStringLiteral("ESIC")), 1);   // ESI 250: a line at the column's default
    EXPECT_DOUBLE_EQ(amountOf(QStringLiteral("ESIC")), 0.0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE ID = ?"), {hraLine}).toDouble(), 4000.0);   // HRA 0 keeps it
    EXPECT_DOUBLE_EQ(amountOf(QStringLiteral("DA")), 900.0);
    EXPECT_EQ(linesOf(QStringLiteral("LWCF")), 0);
    const auto el = openingOf(QStringLiteral("EL"));
    ASSERT_TRUE(el);
    EXPECT_DOUBLE_EQ(el->value(0).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(el->value(1).toDouble(), 0.0);
    EXPECT_EQ(db::toDate(el->value(2)), QDate(2008, 11, 1));
    const auto ob = ledgerOf(QStringLiteral("EL"), "O/B");
    ASSERT_TRUE(ob);
    EXPECT_DOUBLE_EQ(ob->value(0).toDouble(), 10.0);
    EXPECT_EQ(db::toDate(ob->value(1)), QDate(2008, 11, 1));
    EXPECT_FALSE(ledgerOf(QStringLiteral("EL"), "DUE"));
    EXPECT_FALSE(openingOf(QStringLiteral("CL")));   // CLYN N
    const auto lwp = openingOf(QStringLiteral("LWP"));
    ASSERT_TRUE(lwp);
    EXPECT_DOUBLE_EQ(lwp->value(0).toDouble(), 365.0);

    // Again, with a stored ESIC amount, an EL balance of 0 and both flags N: nothing doubled, the
    // ESIC amount kept, the EL row holds 0 and its ledger row is gone, CL stays unwritten.
    d.exec(QStringLiteral("UPDATE EMPS SET AMOUNT = 500 WHERE EMP_ID = ? AND EDPS_ID = ?"), {c1, heads.value(QStringLiteral("ESIC"))});
    ASSERT_TRUE(writeOlderRowExtras(context(), h, c1, row, OlderLeave{0, 3}));
    EXPECT_DOUBLE_EQ(amountOf(QStringLiteral("ESIC")), 500.0);
    for (const char* head : {"Basic", "ESIC", "HRA", "DA"})
        EXPECT_EQ(linesOf(QLatin1String(head)), 1) << head;
    EXPECT_DOUBLE_EQ(openingOf(QStringLiteral("EL"))->value(0).toDouble(), 0.0);
    EXPECT_FALSE(ledgerOf(QStringLiteral("EL"), "O/B"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE WHERE EMP_ID = %1").arg(c1)), 2);
    ASSERT_TRUE(writeOlderRowExtras(context(), h, c1, rowOf({{"ELYN", "N"}, {"CLYN", "N"}}), OlderLeave{4, 4}));
    EXPECT_DOUBLE_EQ(openingOf(QStringLiteral("EL"))->value(0).toDouble(), 0.0);   // left as it was
    EXPECT_FALSE(openingOf(QStringLiteral("CL")));

    // The overtime flag: exactly "Y" gives 1.
    const std::pair<const char*, int> flags[] = {{"Y", 1}, {"N", 0}, {"", 0}, {"y", 0}};
    for (const auto& [flag, stored] : flags) {
        ASSERT_TRUE(writeOlderRowExtras(context(), h, c1, rowOf({{"OTYN", flag}}), OlderLeave{}));
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT OTYN FROM EMP WHERE EMP_ID = ?"), {c1}).toInt(), stored) << flag;
    }
}

// An employee outside the user's locations gets nothing.
TEST_P(OlderFileTest, NothingForAnEmployeeOutsideTheUsersLocations)
{
    userLocations = {int(loc2)};
    EXPECT_FALSE(writeOlderRowExtras(context(), olderHeads(context()), c1, rowOf({{"BASIC", "20000"}, {"OTYN", "Y"}}), OlderLeave{}));
    EXPECT_EQ(linesOf(QStringLiteral("Basic")), 0);
    EXPECT_FALSE(openingOf(QStringLiteral("LWP")));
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
    // Its dates read as the form's date boxes take them.
    const QSqlRecord r = *copy.db.row(QStringLiteral("SELECT DateTimeCol AS DOJ, DateCol AS DOB FROM DateTest WHERE IDCol = '1'"));
    const OlderEntry e = olderEntry(r);
    EXPECT_EQ(e.doj, QStringLiteral("02/12/2021"));
    EXPECT_EQ(e.dob, QStringLiteral("02/12/2021"));
}

ZORV_INSTANTIATE_BACKENDS(OlderRealAccessTest);

} // namespace zorv::test
