#include "core/companyopening.h"
#include "core/connections.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "foundation/entry/entryvalues.h"
#include "core/salarycycle.h"
#include "core/settings.h"
#include "platform/crypto/passwordhash.h"
#include "platform/db/pghandle.h"

#include <QLocale>
#include <QSysInfo>
#include <optional>
#include "zorv_version.h"

namespace zorv {

namespace {

// The typed password must match exactly: verified against the stored hash; a clear-text
// password of an older database compares as typed.
bool defaultVerify(const QString& typed, const QString& stored)
{
    if (crypto::isPasswordHash(stored))
        return crypto::verifyPassword(stored, typed);
    return !stored.isEmpty() && typed == stored;
}

PasswordVerifier& verifier()
{
    static PasswordVerifier v = defaultVerify;
    return v;
}

// A column of the row, or nothing when it is missing or null.
std::optional<QVariant> column(const QSqlRecord& r, const char* name)
{
    const int i = r.indexOf(QLatin1String(name));
    if (i < 0 || r.isNull(i))
        return std::nullopt;
    return r.value(i);
}

QString text(const QSqlRecord& r, const char* name)
{
    const auto v = column(r, name);
    return v ? v->toString() : QString();
}

void setCaption(const QString& caption)
{
    if (companyWindowHooks().setCaption)
        companyWindowHooks().setCaption(caption);
}

// Copies the COMPANY row into the context; a missing or null column keeps the previous value,
// except the three that become blank.
void copyCompanyRow(LoginContext& c, const QSqlRecord& r)
{
    if (auto v = column(r, "LEAVE_PERIOD"))
        c.gLeavePeriod = v->toString();
    if (auto v = column(r, "FDATE"))
        c.gFYStart = db::toDate(*v);
    if (auto v = column(r, "TDATE"))
        c.gFYEnd = db::toDate(*v);
    if (auto v = column(r, "COMPANY_NAME")) {
        c.gCompanyName = v->toString();
        c.gPrintCompanyName = v->toString();
    }
    if (auto v = column(r, "SERVER_NAME"))
        c.gServerName = v->toString();
    if (auto v = column(r, "PERSON"))
        c.gPersonName = v->toString();
    {
        QStringList lines;
        bool missing = false;
        bool null = false;
        for (const char* n : {"PERSON_ADD1", "PERSON_ADD2", "PERSON_ADD3", "PERSON_ADD4", "PERSON_ADD5"}) {
            const int i = r.indexOf(QLatin1String(n));
            if (i < 0)
                missing = true;
            else if (r.isNull(i))
                null = true;
            else
                lines << r.value(i).toString();
        }
        if (!missing)
            c.gPersonAddress = null ? QVariant() : QVariant(lines.join(QLatin1Char(' ')));
    }
    if (auto v = column(r, "DESIG"))
        c.gPersonDesig = v->toString();
    if (auto v = column(r, "COMPANY_CODE"))
        c.gCompanyCode = v->toString().trimmed();
    if (auto v = column(r, "LOGO_PATH"))
        c.gLogoPath = v->toString();
    {
        const auto a1 = column(r, "ADD1");
        const auto a2 = column(r, "ADD2");
        const auto a3 = column(r, "ADD3");
        if (a1 && a2 && a3) {
            QString address = a1->toString() + QLatin1Char(' ') + a2->toString() + QLatin1Char(' ') + a3->toString();
            const auto pin = column(r, "PIN");
            if (pin && pin->toLongLong() != 0)
                address += QLatin1Char('-') + QString::number(pin->toLongLong());
            c.gCompanyAddress = address.trimmed();
        }
    }
    c.gCompanyEmail = text(r, "EMAIL");
    c.gDbUser = text(r, "DB_USER");
    c.gDbPassword = text(r, "DB_PWD");
}

} // namespace

CompanyWindowHooks& companyWindowHooks()
{
    static CompanyWindowHooks hooks;
    return hooks;
}

void setPasswordVerifier(PasswordVerifier v)
{
    verifier() = v ? std::move(v) : PasswordVerifier(defaultVerify);
}

void Set_Standard_Head_Names()
{
    LoginContext& c = ctx();
    c.gHeadPF = QStringLiteral("PF");
    c.gHeadVPF = QStringLiteral("VPF");
    c.gHeadESIC = QStringLiteral("ESIC");
    c.gHeadPTax = QStringLiteral("Professional Tax");
    c.gHeadELEncash = QStringLiteral("EL Encashment");
    c.gHeadTDS = QStringLiteral("TDS");
    c.gHeadBasic = QStringLiteral("Basic");
    c.gHeadHRA = QStringLiteral("HRA");
    c.gHeadLWP = QStringLiteral("LWP");
    c.gHeadGSLI = QStringLiteral("GSLI");
}

bool Set_Login_Date(const QString& dateText)
{
    const QDate d = QDate::fromString(dateText.trimmed(), QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        return false;
    LoginContext& c = ctx();
    c.gLoginDate = dateText;
    c.gMonthStart = QDate(d.year(), d.month(), 1);
    c.gMonthEnd = c.gMonthStart.addMonths(1).addDays(-1);
    return true;
}

QString companyCaption()
{
    const LoginContext& c = ctx();
    return c.gCompanyName + QStringLiteral(" For The Month of ")
        + QLocale().toString(c.gMonthStart, QStringLiteral("MMMM-yy"));
}

bool Open_Company(const QString& companyName, const QString& userName, const QString& password, int checkUser)
{
    LoginContext& c = ctx();
    c.gLoginResult.clear();
    const LoginContext before = c;
    // Back to the values of before, with no company database open.
    auto restore = [&](const QString& loginResult) {
        const db::Database mainDb = c.gMainDb;
        c.gCompanyDb.close();
        c = before;
        c.gCompanyDb = db::Database();
        c.gMainDb = mainDb;
        c.gLoginResult = loginResult;
        setCaption(Messages::applicationTitle());
        return false;
    };

    try {
        if (!c.gMainDb.isOpen() && !Open_Main_Database())
            return false;
        // A company keeps its name from year to year: the year that holds the log-on date,
        // else the latest year.
        std::optional<QSqlRecord> row;
        for (const QSqlRecord& r : c.gMainDb.rows(QStringLiteral("SELECT * FROM COMPANY WHERE COMPANY_NAME = ? ORDER BY FDATE DESC, ID DESC"),
                                                  {companyName})) {
            if (!row)
                row = r;
            if (c.gMonthStart.isValid() && db::toDate(r.value(QStringLiteral("FDATE"))) <= c.gMonthStart
                && db::toDate(r.value(QStringLiteral("TDATE"))) >= c.gMonthStart) {
                row = r;
                break;
            }
        }
        if (!row) {
            Messages::info(QStringLiteral("Invalid Company Name..."));
            return false;
        }
        copyCompanyRow(c, *row);
        if (c.gCompanyCode.isEmpty())
            throw db::DbError(QStringLiteral("The company has no code"), companyName);
        Open_Company_Connection(c.gCompanyCode, c.gServerName, c.gDbUser, c.gDbPassword);

        if (checkUser == 1) {
            // A refused user closes the company; the values read from its row stay in the context.
            const auto user = c.gCompanyDb.row(QStringLiteral("SELECT * FROM USERMAN WHERE USER_NAME = ?"), {userName});
            if (!user) {
                Close_Company();
                Messages::info(QStringLiteral("Invalid User Name..."));
                c.gLoginResult = QStringLiteral("USER");
                return false;
            }
            // PWDYN admits nobody without the right password.
            if (!verifier()(password, text(*user, "PASSWORD"))) {
                Close_Company();
                Messages::info(QStringLiteral("Invalid Password..."));
                c.gLoginResult = QStringLiteral("PWD");
                return false;
            }
        }

        setCaption(companyCaption());
        c.gFY_ID = c.gFYStart.year() * 10000 + c.gFYEnd.year();
        c.gDbPrefix = c.gCompanyDb.isPostgres() ? c.gCompanyCode + QLatin1Char('.') : QStringLiteral("main.");
        // A company whose settings could not be read is not opened: nothing may run on the
        // values of another company, or on none (the reason has been shown).
        if (!Load_Control_Settings())
            return restore(QString());
        Build_EDPS_Name_Lists();
        // Heads saved since the log-on are in the company's table: a reopening (Change Date)
        // names them again.
        Load_Employer_NPS_Head();
        c.gMonthHolidays = c.gCompanyDb.rows(
            QStringLiteral("SELECT * FROM HOLLYDAY WHERE MONTH(HOLLYDAY_DATE) = ? AND YEAR(HOLLYDAY_DATE) = ?"),
            {c.gMonthStart.month(), c.gMonthStart.year()});
        if (companyWindowHooks().companyOpened)
            companyWindowHooks().companyOpened();
        return true;
    } catch (const std::exception& e) {
        const QString description = failureDescription(e, c.gCompanyDb, QStringLiteral("The company could not be opened."));
        restore(QString());
        Messages::plain(description);
        return false;
    }
}

void Close_Company()
{
    LoginContext& c = ctx();
    c.gCompanyDb.close();
    c.gCompanyDb = db::Database();
    setCaption(Messages::applicationTitle());
    // No company: no processed month to show.
    if (companyWindowHooks().setLastMonthText)
        companyWindowHooks().setLastMonthText(QString());
}

void Build_EDPS_Name_Lists()
{
    LoginContext& c = ctx();
    QStringList pTax{c.gHeadPTax};
    QStringList hra{c.gHeadHRA};
    QStringList basic{c.gHeadBasic};
    const auto heads = c.gCompanyDb.rows(QStringLiteral(
        "SELECT EDPS, EDPS_NATURE FROM EDPS WHERE EDPS_NATURE IN ('Professional Tax','HRA','Basic') ORDER BY ID"));
    for (const QSqlRecord& r : heads) {
        const QString nature = r.value(1).toString().toUpper();
        const QString head = r.value(0).toString();
        const QString upper = head.toUpper();
        if (nature == QLatin1String("HRA")) {
            hra << head;
            if (upper != QLatin1String("HRA") && !upper.contains(QLatin1String("ARREAR")))
                c.gHeadHRA = head;
        } else if (nature == QLatin1String("BASIC")) {
            basic << head;
            if (upper != QLatin1String("BASIC") && !upper.contains(QLatin1String("ARREAR")))
                c.gHeadBasic = head;
        } else {
            pTax << head;
        }
    }
    c.gPTaxHeads = pTax;
    c.gHRAHeads = hra;
    c.gBasicHeads = basic;
}

void Load_Employer_NPS_Head()
{
    LoginContext& c = ctx();
    const QVariant head = c.gCompanyDb.scalar(QStringLiteral("SELECT EDPS FROM EDPS WHERE EDPS_NATURE = '80 CCD2' ORDER BY ID"));
    if (head.isValid() && !head.isNull())
        c.gHeadEmployerNPS = head.toString();
}

QString Show_Last_Processed_Month()
{
    return Show_Last_Processed_Month(ctx().gCompanyDb);
}

QString Show_Last_Processed_Month(const db::Database& company)
{
    if (!company.isOpen())
        return {};
    const QDate month = db::toDate(company.scalar(QStringLiteral("SELECT MAX(MONTH) AS MONTH FROM ATT")));
    if (!month.isValid())
        return {};
    const QString t = QStringLiteral("Last Month Process Salary : ") + QLocale().toString(month, QStringLiteral("MMM-yy"));
    if (companyWindowHooks().setLastMonthText)
        companyWindowHooks().setLastMonthText(t);
    return t;
}

void Get_Computer_Name()
{
    ctx().gComputerName = QSysInfo::machineHostName().trimmed().left(15);
}

bool Check_Forms_Open(const QStringList& openCaptions)
{
    if (openCaptions.isEmpty())
        return false;
    QString list;
    for (const QString& caption : openCaptions)
        list += QLatin1Char('\n') + caption.trimmed();
    Messages::info(QStringLiteral("Please Close Following Forms : ") + QLatin1Char('\n') + list + QLatin1Char('\n')
                   + QStringLiteral("Then Try To Change Financial Year"));
    return true;
}

QString failureDescription(const std::exception& e, const db::Database& connection, const QString& step)
{
    const QString own = failureText(e).trimmed();
    if (!own.isEmpty())
        return own;
    // Once the server has gone, the driver closes the connection (or its session is broken) and
    // every further statement fails without a word.
    if (connection.isPostgres() && (!connection.isOpen() || !db::postgresHandle(connection.handle())))
        return QStringLiteral("The connection to the database server was lost.");
    return step;
}

bool Change_Login_Date(const QString& dateText, const QDate& today)
{
    const QString text = dateText.trimmed();
    if (text.isEmpty())
        return false;
    // A date as the date boxes read it: day, month and four-figure year, leading zeros or none.
    const QString caption = QStringLiteral("Login Date");
    const entry::Value typed = entry::read(text, entry::field(caption, entry::Kind::Date));
    const QDate d = QDate::fromString(typed.text, QStringLiteral("dd/MM/yyyy"));
    if (typed.blank || (!typed.ok && typed.error == entry::notADate(caption, text))) {
        Messages::info(QStringLiteral("Invalid Date Format.."));
        return false;
    }
    LoginContext& c = ctx();
    auto closeMain = [&] {
        c.gMainDb.close();
        c.gMainDb = db::Database();
    };
    // What the change is doing, for a failure that comes without words of its own.
    QString step = QStringLiteral("The financial year of the company could not be read.");
    const QString previousDate = c.gLoginDate;
    bool reopened = false;
    try {
        if (!Open_Main_Database())
            return false;
        const auto row = c.gMainDb.row(QStringLiteral("SELECT FDATE, TDATE FROM COMPANY WHERE UPPER(COMPANY_CODE) = ?"),
                                       {c.gCompanyCode.toUpper()});
        if (row) {
            const QDate from = db::toDate(row->value(0));
            const QDate to = db::toDate(row->value(1));
            if (!d.isValid() || d < from || d > to) {
                Messages::info(QStringLiteral("Date Should be in Range of Financial Year..."));
                closeMain();
                return false;
            }
            if (d > today) {
                Messages::info(QStringLiteral("Login Date Can't Greater Than System Date"));
                closeMain();
                return false;
            }
        } else if (!typed.ok) {
            // Without the company's year to hold it against, a date no payroll holds is refused
            // by its own words.
            Messages::info(typed.error);
            closeMain();
            return false;
        }
        Set_Login_Date(text);
        reopened = Open_Company(c.gCompanyName, QString(), QString(), 0);
        if (!reopened) {
            Set_Login_Date(previousDate);
            closeMain();
            return false;
        }
        Set_Month_Days();
        step = QStringLiteral("The average working days of the months could not be saved.");
        Init_Average_Days();
        closeMain();
        return true;
    } catch (const std::exception& e) {
        // A company whose month divisor is not the one its average days hold is not left open:
        // nothing may run on it. The operator is told why.
        const QString description = failureDescription(e, c.gCompanyDb, step);
        if (reopened) {
            Close_Company();
            Set_Login_Date(previousDate);
        }
        closeMain();
        Messages::error(0, description, QStringLiteral("MAINF"), QStringLiteral("ChangeDatem_Click"));
        return false;
    }
}

bool Reload_Company_Settings()
{
    if (!Load_Control_Settings())
        return false;
    Build_EDPS_Name_Lists();
    Load_Employer_NPS_Head();
    Build_Salary_Cycle_Dates();
    Build_Salary_Cycle_Dates_Prev();
    Set_Month_Days();
    return true;
}

int programRevision()
{
    const QStringList parts = QStringLiteral(ZORV_VERSION).split(QLatin1Char('.'));
    return parts.size() >= 3 ? parts.at(2).toInt() : 0;
}

RevisionCheck Check_Company_Revision(int revision)
{
    const db::Database& db = ctx().gCompanyDb;
    const auto row = db.row(QStringLiteral("SELECT ID, FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'VERSION' ORDER BY ID"));
    const QString kept = row ? row->value(1).toString() : QString();
    if (row && leadingNumber(kept) > revision) {
        Messages::critical(QStringLiteral("Please work on latest Version ") + kept);
        return RevisionCheck::Newer;
    }
    return kept == QString::number(revision) ? RevisionCheck::Current : RevisionCheck::Upgrade;
}

void Store_Company_Revision(int revision)
{
    const db::Database& db = ctx().gCompanyDb;
    const QString program = QString::number(revision);
    db::Transaction tx(db);
    const auto row = db.row(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = 'VERSION' ORDER BY ID"));
    if (row)
        db.execute(QStringLiteral("UPDATE ALLMST SET FIELD_NAME = ? WHERE ID = ?"), {program, row->value(0)});
    else
        db.execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('VERSION', ?)"), {program});
    tx.commit();
}

} // namespace zorv
