#include "core/logincontext.h"
#include "masters/masterusage.h"
#include "masters/forms/masterdeletecheck.h"
#include "schema/tables.h"
#include "tests/masters/mastersfixture.h"

#include <QSet>

using namespace zorv;
using namespace zorv::test;

namespace {

class MasterUsageTest : public MastersTest {};

QString key(const QString& table, const QString& column)
{
    return table.toUpper() + QLatin1Char('.') + column.toUpper();
}

// Every column named in the table is a column of the schema, and a row holding the id in any
// one of them keeps the record from being deleted.
TEST_P(MasterUsageTest, EveryReferringColumnKeepsTheRecord)
{
    constexpr qint64 id = 4242;
    int checked = 0;
    for (const QString& master : referencedMasters()) {
        const std::vector<MasterUse> uses = masterReferences(master);
        ASSERT_FALSE(uses.empty()) << master.toStdString();
        const MasterUsage usage{QString(), uses};
        EXPECT_FALSE(Master_Record_In_Use(db(), usage, id)) << master.toStdString();
        for (const MasterUse& use : uses) {
            const schema::TableDef* table = schema::findTable(use.table);
            ASSERT_NE(table, nullptr) << use.table.toStdString();
            ASSERT_NE(table->column(use.column), nullptr) << key(use.table, use.column).toStdString();
            const QString where = use.table + QLatin1Char('.') + use.column;
            db().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(use.table, use.column), {id});
            messages.clear();
            EXPECT_TRUE(Master_Record_In_Use(db(), usage, id)) << master.toStdString() << " " << where.toStdString();
            EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Can't Delete While Transaction Found...")});
            // Another record of the master is free.
            EXPECT_FALSE(Master_Record_In_Use(db(), usage, id + 1)) << where.toStdString();
            db().execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(use.table, use.column), {id});
            ++checked;
        }
    }
    EXPECT_GE(checked, 20);
}

// A column of the schema named as the masters' keys are named holds such a key: it must be
// listed, as a use or as a row the master owns, so that a new table cannot slip past the check.
TEST_P(MasterUsageTest, NoReferringColumnOfTheSchemaIsLeftOut)
{
    const QSet<QString> names{"LOCATION", "LOCATION_ID", "LOC_ID", "BANK_NAME", "BANK_ID", "GRADE",    "GRADE_ID",
                              "SHIFT",    "SHIFT_ID",    "CITY",   "CITY_ID",   "DEPT",    "DEPT_ID",  "DESIG",
                              "DESIG_ID", "CC_ID",       "COST_CENTER", "CONTRACTOR", "SITE", "PROJECT"};
    QSet<QString> listed;
    for (const QString& master : referencedMasters()) {
        for (const MasterUse& use : masterReferences(master))
            listed.insert(key(use.table, use.column));
        for (const MasterUse& use : ownedRows(master))
            listed.insert(key(use.table, use.column));
    }
    QStringList missing;
    for (const schema::TableDef& table : schema::companyTables())
        for (const schema::ColumnDef& column : table.columns)
            if (column.type == schema::ColumnType::Int && names.contains(column.name.toUpper())
                && !listed.contains(key(table.name, column.name)))
                missing << key(table.name, column.name);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
    // The check looks at the columns the masters are known by.
    for (const char* known : {"EMP.LOCATION", "HOLIDAY_LOCATION.LOCATION_ID", "USERLOCATION.LOCATION_ID", "TDSDEP.BANK_NAME",
                              "ATTOT.SHIFT_ID", "LOCATION.CITY", "INCR.DESIG_ID", "EMP.CC_ID"})
        EXPECT_TRUE(listed.contains(QLatin1String(known))) << known;
}

// The check itself tells nobody: it returns whether the record is kept and the text to show.
TEST_P(MasterUsageTest, CheckReturnsTheOutcomeAndTheTextToShow)
{
    const qint64 grade = 77;
    addEmployee({{QStringLiteral("GRADE"), grade}});
    const MasterUsage byKind{QStringLiteral("GRADE"), {}};
    MasterUseCheck c = checkMasterRecordUse(db(), byKind, grade);
    EXPECT_TRUE(c.inUse());
    EXPECT_EQ(c.message, QStringLiteral("Transaction Found In Table : EMP"));
    EXPECT_TRUE(c.warning.isEmpty());
    c = checkMasterRecordUse(db(), byKind, grade + 1);
    EXPECT_EQ(c.outcome, MasterUseCheck::Outcome::Free);
    EXPECT_TRUE(c.message.isEmpty());

    // A kind that is not known warns and the direct uses are still looked at.
    const MasterUsage unknown{QStringLiteral("NO_SUCH_KIND"), {{QStringLiteral("EMP"), QStringLiteral("GRADE")}}};
    c = checkMasterRecordUse(db(), unknown, grade);
    EXPECT_EQ(c.warning, QStringLiteral("Failed to validate transaction..."));
    EXPECT_TRUE(c.inUse());
    EXPECT_EQ(c.message, QStringLiteral("Can't Delete While Transaction Found..."));
    c = checkMasterRecordUse(db(), unknown, grade + 1);
    EXPECT_EQ(c.warning, QStringLiteral("Failed to validate transaction..."));
    EXPECT_FALSE(c.inUse());
    EXPECT_TRUE(messages.entries().empty());

    // The form's check shows the same texts, the warning first.
    EXPECT_TRUE(Master_Record_In_Use(db(), unknown, grade));
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("Failed to validate transaction..."), QStringLiteral("Can't Delete While Transaction Found...")}));
}

TEST(MasterUsage, DeleteQuestionIsTheSameForEveryRecord)
{
    EXPECT_EQ(deleteQuestion(), QStringLiteral("Are You Sure to Delete...yes/no"));
}

ZORV_INSTANTIATE_BACKENDS(MasterUsageTest);

} // namespace
