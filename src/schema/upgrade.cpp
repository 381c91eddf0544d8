#include "schema/upgrade.h"
#include "schema/identitykeys.h"
#include "schema/mailserver.h"
#include "schema/maindb.h"
#include "schema/seeds.h"
#include "schema/tables.h"
#include "schema/upgradesteps.h"
#include "schema/views.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QSet>
#include <functional>

namespace zorv::schema {

namespace {

using db::Database;

// The data fixes of the run. Each statement touches only rows that show the fault it repairs,
// so on a sound database it changes nothing.
QString dataFixSql(int number)
{
    switch (number) {
    case 1: // a settlement date on an employee with months but no settlement month
        return QStringLiteral("UPDATE EMP SET ACSET_DATE = NULL WHERE EMP_ID NOT IN (SELECT EMP_ID FROM ATT WHERE START_DATE IS NOT NULL) "
                              "AND EMP_ID IN (SELECT EMP_ID FROM ATT) AND ACSET_DATE IS NOT NULL");
    case 2: // more than one tax record of an employee and year: the newest goes, one per run
        return QStringLiteral("DELETE FROM FORM16 WHERE ID IN (SELECT MAX(F.ID) FROM FORM16 F GROUP BY F.FY_ID, F.EMP_ID "
                              "HAVING COUNT(F.EMP_ID) > 1)");
    case 3: // a settlement date without a date of leaving
        return QStringLiteral("UPDATE EMP SET ACSET_DATE = NULL WHERE DOR IS NULL AND ACSET_DATE IS NOT NULL");
    case 4: // TDS work rows of an earlier revision, which belong to no tax run; a run's rows stay
        return QStringLiteral("DELETE FROM WKTDSDEP WHERE RUN_KEY = ''");
    case 5: // the misspelt gratuity head, unless the right name exists already
        return QStringLiteral("UPDATE EDPS SET EDPS = 'Gratuity' WHERE EDPS = 'Grautity' "
                              "AND NOT EXISTS (SELECT 1 FROM EDPS G WHERE G.EDPS = 'Gratuity')");
    case 6: // a bank saved before its print name existed
        return QStringLiteral("UPDATE BANK SET BANK_NAMEP = BANK_NAME WHERE BANK_NAMEP = ''");
    case 9: // the TDS work table holds one row per run, employee and continuation row
        return QStringLiteral("DROP INDEX IF EXISTS WKTDSDEP_EMP_ID");
    case 7: // an employee saved before the PF start date existed
        return QStringLiteral("UPDATE EMP SET PF_START_DATE = DOJ WHERE PF_START_DATE IS NULL AND DOJ IS NOT NULL");
    case 8: // an employee-month processed before its location was kept
        return QStringLiteral("UPDATE ATT SET LOCATION_ID = (SELECT EMP.LOCATION FROM EMP WHERE EMP.EMP_ID = ATT.EMP_ID) "
                              "WHERE LOCATION_ID = 0 AND EXISTS (SELECT 1 FROM EMP WHERE EMP.EMP_ID = ATT.EMP_ID AND EMP.LOCATION <> 0)");
    default:
        return QString();
    }
}

// The tables and columns of the database as the run goes: read once, kept up to date by the
// table steps and read again after a routine (which may change tables of its own).
class Layout {
public:
    explicit Layout(const Database& db) : m_db(db) {}

    void invalidate() { m_loaded = false; }

    bool hasTable(const QString& table)
    {
        load();
        return m_columns.contains(table.toUpper());
    }
    QSet<QString> columns(const QString& table)
    {
        load();
        return m_columns.value(table.toUpper());
    }
    void addColumn(const QString& table, const QString& column) { m_columns[table.toUpper()].insert(column.toUpper()); }
    void addTable(const TableDef& t)
    {
        QSet<QString>& cols = m_columns[t.name.toUpper()];
        for (const ColumnDef& c : t.columns)
            cols.insert(c.name.toUpper());
    }

private:
    void load()
    {
        if (m_loaded)
            return;
        m_columns.clear();
        if (m_db.isPostgres()) {
            const auto rows = m_db.rows(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                                       "WHERE table_schema = current_schema()"));
            for (const QSqlRecord& r : rows)
                m_columns[r.value(0).toString().toUpper()].insert(r.value(1).toString().toUpper());
        } else {
            const auto tables = m_db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
            for (const QSqlRecord& t : tables) {
                const QString name = t.value(0).toString();
                if (!db::isSafeIdentifier(name))
                    continue;
                QSet<QString>& cols = m_columns[name.toUpper()];
                for (const QSqlRecord& r : m_db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(name)))
                    cols.insert(r.value(1).toString().toUpper());
            }
        }
        m_loaded = true;
    }

    Database m_db;
    bool m_loaded = false;
    QHash<QString, QSet<QString>> m_columns;
};

void createTable(const Database& db, Layout& layout, const UpgradeStep& s)
{
    const TableDef* t = findTable(s.table);
    if (!t || layout.hasTable(t->name))
        return;
    if (db.tryExec(createTableSql(*t, db.backend())))
        layout.addTable(*t);
}

// Adds the step's columns that the table lacks. A table that is missing fails the step.
void addColumns(const Database& db, Layout& layout, const UpgradeStep& s)
{
    const TableDef* t = findTable(s.table);
    if (!t || !layout.hasTable(t->name))
        return;
    const QSet<QString> present = layout.columns(t->name);
    for (const QString& name : s.columns) {
        const ColumnDef* c = t->column(name);
        if (c && !present.contains(c->name.toUpper()) && db.tryExec(addColumnSql(*t, *c, db.backend())))
            layout.addColumn(t->name, c->name);
    }
}

void createIndex(const Database& db, const UpgradeStep& s)
{
    db.tryExec(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)").arg(s.name, s.table, s.columns.join(QLatin1Char(','))));
}

// A plain index of a table that exists; one of that name already there is kept.
void createKey(const Database& db, Layout& layout, const UpgradeStep& s)
{
    if (!layout.hasTable(s.table) || keyRepeatsRowid(s, db.backend()))
        return;
    db.tryExec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)").arg(s.name, s.table, s.columns.join(QLatin1Char(','))));
}

// A copy of a previous-year table, made once: an existing copy stays as it is. The copy has the
// layout of this revision's table; the source's rows come over with the columns both share. The
// copy runs in one transaction, so a source that cannot be read leaves no empty copy behind.
void copyPreviousYearTable(const Database& db, const QString& prev, const QString& source, const QString& target)
{
    const TableDef* def = findTable(source);
    if (!def || db.tableExists(target))
        return;
    const QString qualified = prev + QLatin1Char('.') + source;
    try {
        if (!db.tableExists(qualified))
            return;
        const QStringList sourceColumns = db.columns(qualified);
        QStringList shared;
        for (const ColumnDef& c : def->columns)
            if (sourceColumns.contains(c.name.toUpper()))
                shared << c.name;
        if (shared.isEmpty())
            return;
        db::Transaction tx(db);
        db.exec(createTableSql(copyOf(*def, target), db.backend()));
        db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(target, shared.join(QLatin1Char(',')), qualified));
        tx.commit();
    } catch (const db::DbError&) {
    }
}

// Saved reports whose code repeats an earlier report's (in other letters too) get the later
// report's id added to the code ("SAL (12)"), so that the unique index on the code can be made
// and a delete by one code never takes two reports. Names may repeat and stay as they are.
void uniqueReportCodes(const Database& db, const UpgradeContext&)
{
    if (!db.tableExists(QStringLiteral("REP_MST")))
        return;
    QSet<QString> seen;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, REP_CODE FROM REP_MST ORDER BY ID"))) {
        const qint64 id = r.value(0).toLongLong();
        const QString code = r.value(1).toString();
        QString v = code;
        for (int n = 1; seen.contains(v.trimmed().toLower()); ++n)
            v = code + (n == 1 ? QStringLiteral(" (%1)").arg(id) : QStringLiteral(" (%1-%2)").arg(id).arg(n));
        if (v != code)
            db.exec(QStringLiteral("UPDATE REP_MST SET REP_CODE = ? WHERE ID = ?"), {v, id});
        seen.insert(v.trimmed().toLower());
    }
}

// The previous year's company named by the setting, when it may be read: a safe name that is
// not the open company's own.
QString previousYearCode(const Database& db, const UpgradeContext& ctx)
{
    const QString prev = ctx.previousYearDatabase.trimmed();
    if (prev.isEmpty() || !db::isSafeIdentifier(prev) || prev.compare(db.code(), Qt::CaseInsensitive) == 0)
        return {};
    return prev;
}

// SQLite attaches another database only outside a transaction, so the previous year's company
// is attached before the run begins; a company that cannot be attached gives no copies.
void attachPreviousYear(const Database& db, const UpgradeContext& ctx)
{
    const QString prev = previousYearCode(db, ctx);
    if (prev.isEmpty() || db.isPostgres() || db.transactionDepth() > 0)
        return;
    try {
        db.attach(db::CompanyLocation::forCompany(prev));
    } catch (const db::DbError&) {
    }
}

void previousYearCopies(const Database& db, const UpgradeContext& ctx)
{
    const QString prev = previousYearCode(db, ctx);
    if (prev.isEmpty())
        return;
    try {
        // Attached before the run began; within it a company that is not attached stays so.
        if (!db.isPostgres())
            db.attach(db::CompanyLocation::forCompany(prev));
    } catch (const db::DbError&) {
        return;
    }
    copyPreviousYearTable(db, prev, QStringLiteral("ATTS"), QStringLiteral("ATTS_PRV"));
    copyPreviousYearTable(db, prev, QStringLiteral("ATT"), QStringLiteral("ATT_PRV"));
    copyPreviousYearTable(db, prev, QStringLiteral("PRV_LWP"), QStringLiteral("PRV_LWP_PRV"));
}

// Runs a step, or a part of one, inside its own savepoint: its first failure undoes it whole and
// abandons it, nothing is shown, and the run goes on. False when it failed.
bool guarded(const Database& db, const std::function<void()>& f)
{
    try {
        db::Transaction step(db);
        f();
        step.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// True when the company was stored by a revision before `revision` (the VERSION row of ALLMST,
// written after each upgrade), or holds no revision yet.
bool storedBefore(const Database& db, int revision)
{
    const QVariant kept = db.scalar(QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'VERSION' ORDER BY ID"));
    if (kept.isNull())
        return true;
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch m = number.match(kept.toString());
    return !m.hasMatch() || m.captured(1).toInt() < revision;
}

using Routine = std::function<void(const Database&, const UpgradeContext&)>;

const QHash<QString, Routine>& routines()
{
    static const QHash<QString, Routine> map = [] {
        QHash<QString, Routine> m;
        m.insert(QStringLiteral("Ensure_Leave_Heads"), [](const Database& db, const UpgradeContext&) {
            guarded(db, [&] { Ensure_Leave_Head(db, QStringLiteral("LWP"), QStringLiteral("Not Paid"), QStringLiteral("Yearly")); });
            guarded(db, [&] { Ensure_Leave_Head(db, QStringLiteral("CL"), QStringLiteral("Full Paid"), QStringLiteral("Monthly")); });
            guarded(db, [&] { Ensure_Leave_Head(db, QStringLiteral("EL"), QStringLiteral("Full Paid"), QStringLiteral("Monthly")); });
        });
        m.insert(QStringLiteral("State_Corrections"), [](const Database& db, const UpgradeContext&) { Correct_States(db); });
        m.insert(QStringLiteral("Previous_Year_Copies"), previousYearCopies);
        m.insert(QStringLiteral("Unique_Report_Codes"), [](const Database& db, const UpgradeContext& c) {
            guarded(db, [&] { uniqueReportCodes(db, c); });
        });
        m.insert(QStringLiteral("Init_Average_Days"), [](const Database& db, const UpgradeContext& c) {
            Init_Average_Days(db, c.averageWorkingDays);
        });
        m.insert(QStringLiteral("Ensure_Month_Locks"), [](const Database& db, const UpgradeContext&) { Ensure_Month_Locks(db); });
        m.insert(QStringLiteral("Ensure_Previous_Employer_Head"), [](const Database& db, const UpgradeContext& c) {
            Ensure_Previous_Employer_Head(db, c.fyStart, c.fyEnd);
        });
        m.insert(QStringLiteral("Ensure_Client_Field"), [](const Database& db, const UpgradeContext& c) {
            Ensure_Client_Field(db, c.reportsFolderName);
        });
        m.insert(QStringLiteral("Ensure_Perk12BA_Heads"), [](const Database& db, const UpgradeContext&) { Ensure_Perk12BA_Heads(db); });
        m.insert(QStringLiteral("Ensure_GSLI_Head"), [](const Database& db, const UpgradeContext& c) { Ensure_GSLI_Head(db, c.headGSLI); });
        m.insert(QStringLiteral("Upgrade_Main_Database"), [](const Database&, const UpgradeContext& c) {
            Upgrade_Main_Database(c.mainDatabaseFile, c.notice);
        });
        m.insert(QStringLiteral("Sync_States"), [](const Database& db, const UpgradeContext& c) { Sync_States(db, c.mainDatabaseFile, c.notice); });
        m.insert(QStringLiteral("Seed_State_PTax"), [](const Database& db, const UpgradeContext& c) {
            Seed_State_PTax(db, c.monthStart.isValid() ? c.monthStart : c.fyStart);
        });
        // Once, in the upgrade from a revision that did not seed these funds: a fund the operator
        // removes afterwards stays removed.
        m.insert(QStringLiteral("Seed_Percent_Welfare_Funds"), [](const Database& db, const UpgradeContext& c) {
            if (storedBefore(db, 10))
                Seed_Percent_Welfare_Funds(db, c.monthStart.isValid() ? c.monthStart : c.fyStart);
        });
        m.insert(QStringLiteral("Ensure_Admin_User"), [](const Database& db, const UpgradeContext&) { Ensure_Admin_User(db); });
        m.insert(QStringLiteral("Save_Processing_Date"), [](const Database& db, const UpgradeContext& c) {
            Save_Processing_Date(db, c.monthStart, c.companyName);
        });
        for (int n = 1; n <= 9; ++n)
            m.insert(QStringLiteral("Data_Fix_%1").arg(n), [n](const Database& db, const UpgradeContext&) { runDataFix(db, n); });
        m.insert(QStringLiteral("Create_VGROSS_SALARY_Views"), Create_VGROSS_SALARY_Views);
        m.insert(QStringLiteral("Create_PF_Location_Emp_Views"), Create_PF_Location_Emp_Views);
        m.insert(QStringLiteral("Create_Remb_Bonus_PFTrust_Views"), Create_Remb_Bonus_PFTrust_Views);
        m.insert(QStringLiteral("Create_Commission_Views"), Create_Commission_Views);
        m.insert(QStringLiteral("Create_VATTS_View"), Create_VATTS_View);
        m.insert(QStringLiteral("Create_VUDF_View"), Create_VUDF_View);
        m.insert(QStringLiteral("Create_VAWARD_View"), Create_VAWARD_View);
        m.insert(QStringLiteral("Create_Leave_Views"), Create_Leave_Views);
        m.insert(QStringLiteral("Create_VEMPRATE_View"), Create_VEMPRATE_View);
        m.insert(QStringLiteral("Create_VCONTRATE_View"), Create_VCONTRATE_View);
        m.insert(QStringLiteral("Seed_Bill_Number"), [](const Database& db, const UpgradeContext&) { Seed_Bill_Number(db); });
        m.insert(QStringLiteral("Create_History_Tables"), [](const Database& db, const UpgradeContext&) { Create_History_Tables(db); });
        m.insert(QStringLiteral("Create_History_Triggers"), [](const Database& db, const UpgradeContext&) {
            Create_History_Triggers(db);
        });
        m.insert(QStringLiteral("Restore_SMTP_Server_Setting"), [](const Database& db, const UpgradeContext&) { Restore_SMTP_Server_Setting(db); });
        m.insert(QStringLiteral("Ensure_Identity_Keys"), [](const Database& db, const UpgradeContext& c) { ensureIdentityKeys(db, c.notice); });
        return m;
    }();
    return map;
}

} // namespace

bool runDataFix(const db::Database& company, int number)
{
    const QString sql = dataFixSql(number);
    return !sql.isEmpty() && company.tryExec(sql);
}

void Upgrade_Company_Database(const db::Database& company, const UpgradeContext& ctx)
{
    attachPreviousYear(company, ctx);
    // The whole run is one transaction (SQLite and PostgreSQL both take table, view, index and
    // trigger changes inside one): a run cut short anywhere leaves the company as it was, and
    // another desktop never meets a view between its drop and its making again. Each step runs
    // in a savepoint of its own, so that a failing step is undone alone and the run goes on.
    db::Transaction run(company);
    Layout layout(company);
    const std::vector<UpgradeStep>& steps = upgradeSteps();
    for (size_t i = 0; i < steps.size(); ++i) {
        const UpgradeStep& s = steps[i];
        bool done = true;
        switch (s.kind) {
        case UpgradeStep::Kind::Create:
            done = guarded(company, [&] { createTable(company, layout, s); });
            break;
        case UpgradeStep::Kind::Add:
            done = guarded(company, [&] { addColumns(company, layout, s); });
            break;
        case UpgradeStep::Kind::Widen:
            // Text columns are unbounded on both back ends (TEXT on SQLite, citext on
            // PostgreSQL), so a declared width is already as wide as it can be.
            break;
        case UpgradeStep::Kind::Index:
            done = guarded(company, [&] { createIndex(company, s); });
            break;
        case UpgradeStep::Kind::Key:
            done = guarded(company, [&] { createKey(company, layout, s); });
            break;
        case UpgradeStep::Kind::Drop:
            done = guarded(company, [&] { company.tryExec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(s.name)); });
            break;
        case UpgradeStep::Kind::Call: {
            const auto it = routines().find(s.name);
            if (it != routines().end())
                guarded(company, [&] { it.value()(company, ctx); });
            done = false; // a routine may change tables of its own
            break;
        }
        }
        // A step undone may have told the layout of a table or column it made.
        if (!done)
            layout.invalidate();
        if (ctx.stepDone)
            ctx.stepDone(int(i) + 1, int(steps.size()));
    }
    run.commit();
}

} // namespace zorv::schema
