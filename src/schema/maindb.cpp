#include "schema/maindb.h"
#include "schema/tables.h"
#include "schema/upgrade.h"

#include "platform/paths/paths.h"

#include <QDebug>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlRecord>

namespace zorv::schema {

namespace {

using db::Database;

QString mainFile(const QString& file)
{
    return file.isEmpty() ? paths::mainDatabaseFile() : file;
}

const TableDef& mainTable(const QString& name)
{
    for (const TableDef& t : mainTables())
        if (t.name == name)
            return t;
    throw std::logic_error("unknown main settings table");
}

// The base-table statements of QUERY_STRING, as (SQLite, PostgreSQL) pairs in ID order.
std::vector<std::pair<QString, QString>> queryStrings()
{
    const QStringList lite = baseTableStatements(db::Backend::SQLite);
    const QStringList pg = baseTableStatements(db::Backend::PostgreSQL);
    std::vector<std::pair<QString, QString>> out;
    for (int i = 0; i < lite.size(); ++i)
        out.emplace_back(lite.at(i), pg.at(i));
    return out;
}

} // namespace

const std::vector<StateRow>& indianStates()
{
    // Codes of the state list of the quarterly TDS statement file format.
    static const std::vector<StateRow> states{
        {"ANDAMAN AND NICOBAR ISLANDS", 1}, {"ANDHRA PRADESH", 2}, {"ARUNACHAL PRADESH", 3}, {"ASSAM", 4},
        {"BIHAR", 5}, {"CHANDIGARH", 6}, {"DADRA AND NAGAR HAVELI", 7}, {"DAMAN AND DIU", 8},
        {"DELHI", 9}, {"GOA", 10}, {"GUJARAT", 11}, {"HARYANA", 12},
        {"HIMACHAL PRADESH", 13}, {"JAMMU AND KASHMIR", 14}, {"KARNATAKA", 15}, {"KERALA", 16},
        {"LAKSHADWEEP", 17}, {"MADHYA PRADESH", 18}, {"MAHARASHTRA", 19}, {"MANIPUR", 20},
        {"MEGHALAYA", 21}, {"MIZORAM", 22}, {"NAGALAND", 23}, {"ODISHA", 24},
        {"PUDUCHERRY", 25}, {"PUNJAB", 26}, {"RAJASTHAN", 27}, {"SIKKIM", 28},
        {"TAMIL NADU", 29}, {"TRIPURA", 30}, {"UTTAR PRADESH", 31}, {"WEST BENGAL", 32},
        {"CHHATTISGARH", 33}, {"UTTARAKHAND", 34}, {"JHARKHAND", 35}, {"TELANGANA", 36},
        {"LADAKH", 37}, {"OTHER COUNTRY", 99},
    };
    return states;
}

const std::vector<TemplateHead>& templateHeads()
{
    // edps, type, frequency, work day, round off, payslip, taxable, pf, esi, lop, ptax, srno, nature,
    // column of the month's input grid. Bonus is a variable addition, which no salary structure
    // holds: it is entered month by month, so it has a column of the grid (and of its workbook
    // import).
    static const std::vector<TemplateHead> heads{
        {"Basic", "E", "MONTHLY", 1, 1, 1, 1, 1, 1, 1, 1, 1, "Basic"},
        {"HRA", "E", "MONTHLY", 1, 1, 1, 1, 0, 1, 1, 1, 2, "HRA"},
        {"Conveyance", "E", "MONTHLY", 1, 1, 1, 1, 0, 1, 1, 1, 3, "N.A."},
        {"Special Allowance", "E", "MONTHLY", 1, 1, 1, 1, 0, 1, 1, 1, 4, "N.A."},
        {"Bonus", "OA", "N.A.", 0, 1, 1, 1, 0, 0, 0, 0, 5, "Bonus", 1},
        {"EL Encashment", "OA", "N.A.", 0, 1, 1, 1, 0, 0, 0, 0, 6, "EL Encashment"},
        {"PF", "D", "MONTHLY", 0, 1, 1, 0, 0, 0, 0, 0, 1, "PF"},
        {"VPF", "D", "MONTHLY", 0, 1, 1, 0, 0, 0, 0, 0, 2, "VPF"},
        {"ESIC", "D", "MONTHLY", 0, 1, 1, 0, 0, 0, 0, 0, 3, "ESIC"},
        {"Professional Tax", "D", "MONTHLY", 0, 1, 1, 0, 0, 0, 0, 0, 4, "Professional Tax"},
        {"TDS", "D", "MONTHLY", 0, 1, 1, 0, 0, 0, 0, 0, 5, "TDS"},
        // Deducted by the month's run in the months its state levies it.
        {"Labour Welfare Fund", "OD", "N.A.", 0, 1, 1, 0, 0, 0, 0, 0, 6, "N.A."},
    };
    return heads;
}

void ensureMainDatabase(const QString& file)
{
    Database main = Database::openSqlite(mainFile(file));
    for (const TableDef& t : mainTables()) {
        if (!main.tableExists(t.name)) {
            main.exec(createTableSql(t, db::Backend::SQLite));
            continue;
        }
        const QStringList present = main.columns(t.name);
        for (const ColumnDef& c : t.columns)
            if (!present.contains(c.name.toUpper()))
                main.exec(addColumnSql(t, c, db::Backend::SQLite));
    }

    db::Transaction tx(main);
    const auto wanted = queryStrings();
    const auto stored = main.rows(QStringLiteral("SELECT QUERY, QUERY_PG FROM QUERY_STRING ORDER BY ID"));
    bool same = stored.size() == wanted.size();
    for (size_t i = 0; same && i < stored.size(); ++i)
        same = stored[i].value(0).toString() == wanted[i].first && stored[i].value(1).toString() == wanted[i].second;
    if (!same) {
        main.exec(QStringLiteral("DELETE FROM QUERY_STRING"));
        for (const auto& [lite, pg] : wanted)
            main.exec(QStringLiteral("INSERT INTO QUERY_STRING (QUERY, QUERY_PG) VALUES (?, ?)"), {lite, pg});
    }

    if (main.scalar(QStringLiteral("SELECT COUNT(*) FROM EDPS")).toInt() == 0) {
        for (const TemplateHead& h : templateHeads()) {
            const QString type = QString::fromLatin1(h.salaryType);
            main.exec(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D, CAL_FREQ, MONTH, WORK_DAY, ROUND_OFF, PAYSLIP, "
                                     "TAXABLE, PF, ESI, LOP, PTAX, SRNO, RESERVE, EDPS_NATURE, ATT_COL_NO) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"),
                      {QString::fromLatin1(h.edps), type, type == QLatin1String("D") || type == QLatin1String("OD") ? QStringLiteral("D") : QStringLiteral("E"),
                       QString::fromLatin1(h.calFreq), QStringLiteral(""),
                       h.workDay, h.roundOff, h.payslip, h.taxable, h.pf, h.esi, h.lop, h.ptax, h.srno,
                       QString::fromLatin1(h.nature), h.attColNo});
        }
    }

    for (const StateRow& s : indianStates()) {
        const QString name = QString::fromLatin1(s.name);
        if (!main.scalar(QStringLiteral("SELECT ID FROM STATE WHERE STATE = ?"), {name}).isValid())
            main.exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES (?, ?)"), {name, s.code});
    }
    tx.commit();
    main.close();
}

void notify(const Notice& notice, const QString& text)
{
    if (notice)
        notice(text);
    else
        qWarning().noquote() << text;
}

void Upgrade_Main_Database(const QString& file, const Notice& notice)
{
    const QString path = mainFile(file);
    if (!QFileInfo(path).isFile()) {
        notify(notice, QStringLiteral("Could not find file '%1'.").arg(path));
        return;
    }
    Database main;
    try {
        main = Database::openSqlite(path);
    } catch (const db::DbError& e) {
        notify(notice, e.dbText());
        return;
    }
    const std::pair<const char*, const char*> added[] = {{"COMPANY", "DB_USER"}, {"COMPANY", "DB_PWD"}, {"EDPS", "EDPS_NATURE"}};
    for (const auto& [table, column] : added) {
        const TableDef& t = mainTable(QString::fromLatin1(table));
        try {
            if (!main.tableExists(t.name))
                throw db::DbError(QStringLiteral("The table '%1' does not exist.").arg(t.name), QString());
            if (main.columnExists(t.name, QString::fromLatin1(column)))
                continue; // the column exists already: passes silently
            main.exec(addColumnSql(t, *t.column(QString::fromLatin1(column)), db::Backend::SQLite));
        } catch (const db::DbError& e) {
            notify(notice, e.dbText());
        }
    }
    main.close();
}

void copyTemplateHeads(const db::Database& main, const db::Database& company)
{
    static const QStringList columns{
        QStringLiteral("EDPS"), QStringLiteral("SALARY_TYPE"), QStringLiteral("E_D"), QStringLiteral("CAL_FREQ"),
        QStringLiteral("MONTH"), QStringLiteral("WORK_DAY"), QStringLiteral("ROUND_OFF"), QStringLiteral("PAYSLIP"),
        QStringLiteral("EXEMPTION"), QStringLiteral("EXEMPTION_AMT"), QStringLiteral("TAXABLE"), QStringLiteral("PF"),
        QStringLiteral("ESI"), QStringLiteral("LOP"), QStringLiteral("PTAX"), QStringLiteral("SRNO"),
        QStringLiteral("RESERVE"), QStringLiteral("ATT_COL_NO"), QStringLiteral("EDPS_NATURE")};
    const QString list = columns.join(QLatin1Char(','));
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const auto heads = main.rows(QStringLiteral("SELECT %1 FROM EDPS ORDER BY ID").arg(list));
    db::Transaction tx(company);
    for (const QSqlRecord& r : heads) {
        db::Params p;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = r.value(i);
            // Template rows may hold nulls where the company's columns are NOT NULL.
            // A head without a nature takes its own name as nature.
            if (v.isNull() && columns.at(i) == QLatin1String("EDPS_NATURE") && !r.isNull(0))
                p << r.value(0);
            else if (v.isNull())
                p << (columns.at(i) == QLatin1String("EXEMPTION_AMT") ? QVariant(0.0)
                      : r.field(i).metaType().id() == QMetaType::QString ? QVariant(QString(""))
                                                                         : QVariant(0));
            else
                p << v;
        }
        company.exec(QStringLiteral("INSERT INTO EDPS (%1) VALUES (%2)").arg(list, marks.join(QLatin1Char(','))), p);
    }
    tx.commit();
}

void createCompanyDatabase(const db::CompanyLocation& loc, const UpgradeContext& ctx)
{
    const QString file = mainFile(ctx.mainDatabaseFile);
    // The statements come first, so that a missing or damaged main settings database leaves no
    // empty company behind.
    if (!QFileInfo(file).isFile())
        throw db::DbError(QStringLiteral("Could not find file '%1'.").arg(file), QStringLiteral("create company"));
    std::vector<QSqlRecord> statements;
    {
        Database main = Database::openSqlite(file);
        statements = main.rows(QStringLiteral("SELECT QUERY, QUERY_PG FROM QUERY_STRING ORDER BY ID"));
        main.close();
    }
    if (statements.empty())
        throw db::DbError(QStringLiteral("The main settings database holds no table statements"), QStringLiteral("create company"));
    Database::createCompany(loc);
    Database company = Database::openCompany(loc);
    // A statement that fails is told by its description and the next one runs.
    for (const QSqlRecord& r : statements) {
        QString error;
        if (!company.tryExec(r.value(loc.pg ? 1 : 0).toString(), {}, &error))
            notify(ctx.notice, error);
    }
    Upgrade_Company_Database(company, ctx);
    Database main = Database::openSqlite(file);
    copyTemplateHeads(main, company);
    main.close();
    company.close();
}

} // namespace zorv::schema
