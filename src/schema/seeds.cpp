#include "schema/seeds.h"

#include "foundation/statutory/ptaxslabs.h"
#include "platform/paths/paths.h"
#include "platform/crypto/passwordhash.h"

#include <QFileInfo>
#include <QLocale>
#include <QSqlRecord>
#include <QSettings>
#include <functional>

namespace zorv::schema {

namespace {

using db::Database;

// One part of a seed, in a savepoint of its own: a part that fails is undone and the rest goes
// on (a failed statement would otherwise end an open transaction on PostgreSQL).
void step(const Database& db, const std::function<void()>& f)
{
    try {
        db::Transaction part(db);
        f();
        part.commit();
    } catch (const std::exception&) {
    }
}

bool exists(const Database& db, const QString& sql, const db::Params& params)
{
    return db.scalar(sql, params).isValid();
}

// A state's published fund as a row of its master; a fund of the law whose amounts the program
// does not hold, or that names no deduction type, is not a setting to seed.
void insertFund(const Database& db, const QVariant& stateId, const statutory::PublishedWelfare& w)
{
    if (w.fund.type.trimmed().isEmpty() || !w.held)
        return;
    const statutory::WelfareFund& f = w.fund;
    db.exec(QStringLiteral("INSERT INTO STATE_LWF (STATE_ID, WF_TYPE, WF_MONTH1, WF_MONTH2, WF_AMOUNT1, WF_AMOUNT2, "
                           "WF_EMPL_AMOUNT1, WF_EMPL_AMOUNT2) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {stateId, f.type, f.month1.isNull() ? QStringLiteral("") : f.month1, f.month2.isNull() ? QStringLiteral("") : f.month2,
             f.amount1, f.amount2, f.emplAmount1, f.emplAmount2});
}

void ensureState(const Database& db, const QString& name, int code)
{
    if (!exists(db, QStringLiteral("SELECT ID FROM STATE WHERE STATE = ?"), {name}))
        db.exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES (?, ?)"), {name, code});
}

} // namespace

QString adminUserName()
{
    return QStringLiteral("KELPO");
}

QString initialAdminPassword()
{
    const QSettings settings(paths::resolve(QStringLiteral("zorv.ini")), QSettings::IniFormat);
    return settings.value(QStringLiteral("Security/InitialAdminPassword"), QStringLiteral("KELPO")).toString();
}

QStringList perk12BANames()
{
    return {QStringLiteral("Accommodation"),
            QStringLiteral("Cars/Other Automative"),
            QStringLiteral("Sweeper, gardener, watchman or personal attendant"),
            QStringLiteral("Gas, electricity, water"),
            QStringLiteral("Interest free or concessional loans"),
            QStringLiteral("Holiday expenses"),
            QStringLiteral("Free or concessional travel"),
            QStringLiteral("Free meals"),
            QStringLiteral("Education"),
            QStringLiteral("Gifts, vouchers etc."),
            QStringLiteral("Credit card expenses"),
            QStringLiteral("Club expenses"),
            QStringLiteral("Use of movable assets by employees"),
            QStringLiteral("Transfer of assets to employees"),
            QStringLiteral("Value of any other benefit/amenity/service/privilege"),
            QStringLiteral("Stock options (non-qualified options)"),
            QStringLiteral("Other benefits or amenities"),
            QStringLiteral("Total value of perquisites"),
            QStringLiteral("Total value of Profits in lieu of salary as per 17(3)")};
}

void Ensure_Leave_Head(const Database& db, const QString& head, const QString& payType, const QString& dueType)
{
    if (exists(db, QStringLiteral("SELECT ID FROM LEAVEMST WHERE LEAVE_HEAD = ?"), {head}))
        return;
    db.exec(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE, DUE_TYPE) VALUES (?, ?, ?)"), {head, payType, dueType});
}

void Correct_States(const Database& db)
{
    step(db, [&] { ensureState(db, QStringLiteral("TELANGANA"), 36); });
    step(db, [&] { ensureState(db, QStringLiteral("UTTARAKHAND"), 34); });
    // Locations of a state row about to go move to the row that stays, so that they keep a state.
    step(db, [&] {
        const QVariant keep = db.scalar(QStringLiteral("SELECT MIN(ID) FROM STATE WHERE STATE = 'UTTARAKHAND'"));
        if (!keep.isNull())
            db.exec(QStringLiteral("UPDATE LOCATION SET STATE = ? WHERE STATE IN (SELECT ID FROM STATE WHERE STATE = 'UTTARANCHAL' "
                                   "OR (STATE = 'UTTARAKHAND' AND ID <> ?))"),
                    {keep, keep});
    });
    step(db, [&] { db.exec(QStringLiteral("DELETE FROM STATE WHERE STATE = 'UTTARANCHAL'")); });
    step(db, [&] {
        db.exec(QStringLiteral("DELETE FROM STATE WHERE STATE = 'UTTARAKHAND' AND ID <> "
                               "(SELECT MIN(ID) FROM STATE WHERE STATE = 'UTTARAKHAND')"));
    });
    step(db, [&] { ensureState(db, QStringLiteral("TAMIL NADU-C"), 29); });
    step(db, [&] { ensureState(db, QStringLiteral("TAMIL NADU-M"), 29); });
}

void Init_Average_Days(const Database& db, double averageWorkingDays)
{
    const QLocale locale;
    for (int m = 1; m <= 12; ++m) {
        const QString name = locale.standaloneMonthName(m, QLocale::LongFormat);
        if (!exists(db, QStringLiteral("SELECT ID FROM AVERAGE_DAYS WHERE MONTH_ID = ?"), {m})) {
            db.exec(QStringLiteral("INSERT INTO AVERAGE_DAYS (MONTH_ID, MONTH_NAME, MONTH_DAYS) VALUES (?, ?, ?)"),
                    {m, name, averageWorkingDays});
            continue;
        }
        db.exec(QStringLiteral("UPDATE AVERAGE_DAYS SET MONTH_NAME = ? WHERE MONTH_ID = ?"), {name, m});
        db.exec(QStringLiteral("UPDATE AVERAGE_DAYS SET MONTH_DAYS = ? WHERE MONTH_ID = ? AND MONTH_DAYS = 0"),
                {averageWorkingDays, m});
    }
}

void Ensure_Month_Locks(const Database& db)
{
    const QLocale english(QLocale::English);
    for (int m = 1; m <= 12; ++m) {
        step(db, [&] {
            const QString name = english.monthName(m, QLocale::LongFormat).toUpper();
            if (!exists(db, QStringLiteral("SELECT ID FROM MONTH_LOCK WHERE MONTH_ID = ?"), {m}))
                db.exec(QStringLiteral("INSERT INTO MONTH_LOCK (MONTH_ID, MONTH_NAME) VALUES (?, ?)"), {m, name});
            else
                db.exec(QStringLiteral("UPDATE MONTH_LOCK SET MONTH_NAME = ? WHERE MONTH_ID = ?"), {name, m});
        });
    }
}

void Ensure_Previous_Employer_Head(const Database& db, const QDate& fyStart, const QDate& fyEnd)
{
    const QString head = QStringLiteral("Deduction From Previous Employer");
    if (exists(db, QStringLiteral("SELECT ID FROM INVESTH WHERE INVESTH = ?"), {head}))
        return;
    if (!fyStart.isValid() || !fyEnd.isValid())
        return;
    const int fyId = QStringLiteral("%1%2").arg(fyStart.year(), 4, 10, QLatin1Char('0')).arg(fyEnd.year(), 4, 10, QLatin1Char('0')).toInt();
    db.exec(QStringLiteral("INSERT INTO INVESTH (INVESTH, SECTION, FY_ID) VALUES (?, ?, ?)"), {head, QStringLiteral("80C"), fyId});
}

void Ensure_Client_Field(const Database& db, const QString& reportsFolderName)
{
    if (reportsFolderName.toUpper() != QLatin1String("W9"))
        return;
    if (exists(db, QStringLiteral("SELECT ID FROM UDF_MST WHERE UDF_NAME = ?"), {QStringLiteral("UPLAOD_USERNAME")}))
        return;
    db.exec(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES (?, ?, ?, 0)"),
            {QStringLiteral("UP_US"), QStringLiteral("UPLAOD_USERNAME"), QStringLiteral("Text")});
}

void Ensure_Perk12BA_Heads(const Database& db)
{
    const QStringList names = perk12BANames();
    for (int i = 0; i < names.size(); ++i) {
        const QVariant id = db.scalar(QStringLiteral("SELECT MIN(ID) FROM ALLMST WHERE TABLE_NAME = 'PERK12BA' AND FIELD_NAME = ?"),
                                      {names.at(i)});
        if (id.isNull())
            db.exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, SRNO) VALUES ('PERK12BA', ?, ?)"), {names.at(i), i + 1});
        else // a row already in its place is not touched (every update leaves a history row)
            db.exec(QStringLiteral("UPDATE ALLMST SET SRNO = ? WHERE ID = ? AND SRNO <> ?"), {i + 1, id, i + 1});
    }
}

void Ensure_GSLI_Head(const Database& db, const QString& headGSLI)
{
    if (exists(db, QStringLiteral("SELECT ID FROM EDPS WHERE EDPS = ?"), {headGSLI}))
        return;
    db.exec(QStringLiteral("INSERT INTO EDPS (EDPS, EDPS_NATURE, SALARY_TYPE, E_D, CAL_FREQ, ROUND_OFF, PAYSLIP, TAXABLE, LOP, SRNO, RESERVE) "
                           "VALUES (?, 'GSLI', 'D', 'D', 'MONTHLY', 1, 1, 1, 1, 99, 1)"),
            {headGSLI});
}

void Sync_States(const Database& db, const QString& mainDatabaseFile, const Notice& notice)
{
    const QString file = mainDatabaseFile.isEmpty() ? paths::mainDatabaseFile() : mainDatabaseFile;
    try {
        if (!QFileInfo::exists(file))
            throw db::DbError(QStringLiteral("The main settings database %1 does not exist").arg(file), QString());
        Database main = Database::openSqlite(file);
        const auto states = main.rows(QStringLiteral("SELECT STATE, CODE FROM STATE ORDER BY ID"));
        main.close();
        for (const QSqlRecord& r : states) {
            const QString name = r.value(0).toString();
            const int code = r.value(1).toInt();
            const QVariant id = db.scalar(QStringLiteral("SELECT MIN(ID) FROM STATE WHERE STATE = ?"), {name});
            if (id.isNull())
                db.exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES (?, ?)"), {name, code});
            else
                db.exec(QStringLiteral("UPDATE STATE SET STATE = ?, CODE = ? WHERE ID = ?"), {name, code, id});
        }
    } catch (const db::DbError& e) {
        notify(notice, e.dbText());
    }
}

void Seed_State_PTax(const Database& db, const QDate& date)
{
    const bool noSlabs = db.scalar(QStringLiteral("SELECT COUNT(*) FROM STATE_PTAX")).toInt() == 0;
    const bool noFunds = db.scalar(QStringLiteral("SELECT COUNT(*) FROM STATE_LWF")).toInt() == 0;
    if (!noSlabs && !noFunds)
        return;
    const QDate on = date.isValid() ? date : QDate::currentDate();
    const auto stateId = [&](const QString& name) {
        return db.scalar(QStringLiteral("SELECT MIN(ID) FROM STATE WHERE STATE = ?"), {name});
    };
    db::Transaction tx(db);
    if (noSlabs) {
        for (const statutory::PublishedPtax& p : statutory::ptaxSlabsOn(statutory::load(QStringLiteral("ptax")).table, on)) {
            const QVariant id = stateId(p.state);
            if (id.isNull())
                continue;
            for (const statutory::PtaxSlab& s : p.slabs)
                db.exec(QStringLiteral("INSERT INTO STATE_PTAX (STATE_ID, FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, PTAXYN, FEB_EXTRA, "
                                       "FEB_EXTRA_ON, MARCH_EXTRA, MARCH_EXTRA_ON) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {id, s.from, s.to, s.amount, s.amount2, s.byGender ? 1 : 0, s.febExtra, s.febExtraOn, s.marchExtra,
                         s.marchExtraOn});
        }
    }
    if (noFunds) {
        for (const statutory::PublishedWelfare& w : statutory::welfareOn(statutory::load(QStringLiteral("lwf")).table, on)) {
            const QVariant id = stateId(w.state);
            if (!id.isNull())
                insertFund(db, id, w);
        }
    }
    tx.commit();
}

void Seed_Percent_Welfare_Funds(const Database& db, const QDate& date)
{
    const QDate on = date.isValid() ? date : QDate::currentDate();
    const statutory::Loaded lwf = statutory::load(QStringLiteral("lwf"));
    db::Transaction tx(db);
    for (const statutory::PublishedWelfare& w : statutory::welfareOn(lwf.table, on)) {
        if (!statutory::percentWelfareOn(lwf.table, w.state, on, 0))
            continue;
        const QVariant id = db.scalar(QStringLiteral("SELECT MIN(ID) FROM STATE WHERE STATE = ?"), {w.state});
        if (id.isNull() || exists(db, QStringLiteral("SELECT ID FROM STATE_LWF WHERE STATE_ID = ?"), {id}))
            continue;
        insertFund(db, id, w);
    }
    tx.commit();
}

void Ensure_Admin_User(const Database& db)
{
    if (exists(db, QStringLiteral("SELECT ID FROM USERMAN WHERE USER_NAME = ?"), {adminUserName()}))
        return;
    const QString hash = crypto::hashPassword(initialAdminPassword());
    db.exec(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD, FULL_NAME, DESIG) VALUES (?, ?, ?, ?)"),
            {adminUserName(), hash, adminUserName(), adminUserName()});
}

void Save_Processing_Date(const Database& db, const QDate& date, const QString& companyName)
{
    if (!date.isValid())
        throw db::DbError(QStringLiteral("No processing date"), QStringLiteral("RCPNO"));
    QVariant id = db.scalar(QStringLiteral("SELECT MIN(ID) FROM RCPNO"));
    if (id.isNull())
        id = db.insert(QStringLiteral("INSERT INTO RCPNO (DOC_DATE, ACTIVE_COMPANY) VALUES (?, ?)"), {date, companyName});
    else
        db.exec(QStringLiteral("UPDATE RCPNO SET DOC_DATE = ?, ACTIVE_COMPANY = ? WHERE ID = ?"), {date, companyName, id});
    db.exec(QStringLiteral("DELETE FROM RCPNO WHERE ID <> ?"), {id});
}

} // namespace zorv::schema
